/*
 * Holds the fixed table of passes with their subcategory keys and answers questions against it.
 * Keys from a request must match exactly in chosen_subcategories(), while keys from a model's
 * reply go through normalised_subcategory(), which forgives looser spellings. The keys also
 * complete the names of prompt templates, so the two must change together.
 */
#include "advisor/passes.hpp"

#include <algorithm>
#include <array>

namespace tessaly::advisor {
namespace {

constexpr std::array<std::string_view, 4> kReadability = {"grammar", "clarity", "redundancy",
                                                          "descriptive"};
constexpr std::array<std::string_view, 5> kStructure = {"dialogue", "pov", "tone", "character",
                                                        "pacing"};
constexpr std::array<std::string_view, 4> kContext = {"character_consistency", "relationships",
                                                      "setting", "lore"};

// Each Pass only views its keys through a span, so the arrays above must live as long as this
// table; find_pass() in turn hands out pointers into it.
const std::array<Pass, 3> kPasses = {{
    {"readability", "readability: how cleanly and vividly the prose reads, sentence by sentence",
     kReadability},
    {"structure", "structure and craft: dialogue, point of view, tone, character and pacing",
     kStructure},
    {"context",
     "consistency with the story bible: whether the text agrees with the attached profiles of "
     "characters, relationships, locations and lore",
     kContext},
}};

bool contains(std::span<const std::string_view> keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

const Pass* find_pass(std::string_view key) {
  for (const auto& pass : kPasses)
    if (pass.key == key) return &pass;
  return nullptr;
}

std::vector<std::string> chosen_subcategories(const Pass& pass,
                                              const std::vector<std::string>& requested) {
  std::vector<std::string> chosen;
  // Walking the request, not the pass, is what keeps the requested order. The result may be empty,
  // which the caller has to handle.
  for (const auto& key : requested)
    if (contains(pass.subcategories, key) &&
        std::find(chosen.begin(), chosen.end(), key) == chosen.end())
      chosen.push_back(key);
  return chosen;
}

// Order does not matter, only presence: readability needs all four of its keys.
bool is_full_set(const Pass& pass, const std::vector<std::string>& chosen) {
  return std::all_of(pass.subcategories.begin(), pass.subcategories.end(), [&](auto key) {
    return std::find(chosen.begin(), chosen.end(), key) != chosen.end();
  });
}

std::string normalised_subcategory(const Pass& pass, std::string_view key) {
  std::string out;
  for (char c : key) {
    // Only ASCII letters are lowered, and blanks and hyphens become underscores, so
    // "Point-of-View" turns into "point_of_view".
    if (c >= 'A' && c <= 'Z')
      out += static_cast<char>(c - 'A' + 'a');
    else if (c == ' ' || c == '-')
      out += '_';
    else
      out += c;
  }
  while (!out.empty() && out.front() == '_') out.erase(out.begin());
  while (!out.empty() && out.back() == '_') out.pop_back();
  // The key itself is tried first because "character" is a real key of the structure pass; in the
  // context pass it goes on to become character_consistency.
  if (contains(pass.subcategories, out)) return out;
  // Models answer with the label ("Character", "Relationship") as often as with the key.
  std::string_view alias = out;
  if (out == "character" || out == "characters") alias = "character_consistency";
  if (out == "relationship") alias = "relationships";
  if (out == "point_of_view") alias = "pov";
  // The alias must belong to this pass as well: "relationship" in the structure pass still gives
  // "".
  return contains(pass.subcategories, alias) ? std::string(alias) : "";
}

}  // namespace tessaly::advisor
