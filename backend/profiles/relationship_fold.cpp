/*
 * Finds the relationship profiles that speak of a character, for folding into that character's
 * summary. Each listed profile is loaded, turned into context text and searched for the name as a
 * whole word, first in the profile's own name and then in that text. Matches keep list order and
 * are cut to a fixed size, while a profile that fails with an ApiError is logged and passed over.
 */
#include "profiles/relationship_fold.hpp"

#include <algorithm>
#include <cctype>

#include "core/error.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "profiles/profile_service.hpp"

namespace tessaly::profiles {
namespace {

constexpr size_t kMaxRelationshipChars = 6'000;

// Bytes from 0x80 up count as letters, so in UTF-8 text "Ann" is not found inside "Anné".
bool word_char(unsigned char c) { return std::isalnum(c) || c >= 0x80; }

char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool has_word(std::string_view text, std::string_view word) {
  if (word.empty() || word.size() > text.size()) return false;
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (!std::equal(word.begin(), word.end(), text.begin() + at,
                    [](char a, char b) { return folded(a) == folded(b); }))
      continue;
    const bool starts = at == 0 || !word_char(text[at - 1]);
    const size_t end = at + word.size();
    const bool ends = end == text.size() || !word_char(text[end]);
    if (starts && ends) return true;
  }
  return false;
}

std::string shortened(std::string text) {
  if (text.size() <= kMaxRelationshipChars) return text;
  // Stepping back over UTF-8 continuation bytes keeps a character whole: one lying on bytes 5999
  // to 6001 moves the cut from 6000 to 5999.
  size_t cut = kMaxRelationshipChars;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "\n… (shortened)";
}

}  // namespace

bool mentions(std::string_view text, std::string_view name) {
  name = core::trim_view(name);
  if (name.empty()) return false;
  if (has_word(text, name)) return true;
  const size_t space = name.find_first_of(" \t");
  if (space == std::string_view::npos) return false;
  const std::string_view first = name.substr(0, space);
  // "Mara Voss" is also found as "mara", but "Al Voss" only by the full name, since "Al" is under
  // three bytes.
  return first.size() >= 3 && has_word(text, first);
}

std::vector<FoldedRelationship> relationships_mentioning(const std::filesystem::path& project_root,
                                                         std::string_view character_name,
                                                         size_t limit) {
  std::vector<FoldedRelationship> found;
  for (const auto& ref : list_project_profiles(project_root, "relationship")) {
    // Tested before loading, so a limit of 0 loads no profile.
    if (found.size() >= limit) break;
    try {
      const std::string text = profile_context_text(load_profile(ref));
      // The uncut text is searched, so a mention beyond the size limit still counts.
      if (mentions(ref.name, character_name) || mentions(text, character_name))
        found.push_back({ref.name, shortened(text)});
    } catch (const core::ApiError& error) {
      core::log_error("relationship profile {} skipped: {}", ref.filename, error.detail());
    }
  }
  return found;
}

}  // namespace tessaly::profiles
