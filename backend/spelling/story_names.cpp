/*
 * Gathers the words found in profile names and aliases. story_names() lists the profiles, loads
 * each for its aliases and sends all the text through name_words(), which blanks out wide
 * separators, cuts out runs of word bytes and adds the parts of hyphenated words. The scan works
 * on bytes and takes each non-ASCII one for a letter, so the separators must be replaced before it
 * starts. Repeats are removed in story_names() alone.
 */
#include "spelling/story_names.hpp"

#include <unordered_set>

#include "core/error.hpp"
#include "profiles/profile_service.hpp"

namespace tessaly::spelling {
namespace {

bool is_word_byte(unsigned char byte) {
  if (byte >= 0x80) return true;  // letters of other scripts; the few separators are below
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '\'' || byte == '-';
}

/// Quotation marks and dashes outside ASCII that part words like a blank.
constexpr std::string_view kWideSeparators[] = {"\u2010", "\u2013", "\u2014", "\u201C",
                                                "\u201D", "\u00AB", "\u00BB", "\u00A0"};

// is_mark gives the number of bytes to cut, 1 for an ASCII mark and 3 for U+2019; 0 ends the loop,
// also once the word is empty. "'tis" becomes "tis", while "O'Brien" keeps its inner apostrophe.
std::string_view trim_marks(std::string_view word) {
  auto is_mark = [](std::string_view w, bool front) {
    if (w.empty()) return size_t{0};
    if (front ? (w.front() == '\'' || w.front() == '-') : (w.back() == '\'' || w.back() == '-'))
      return size_t{1};
    constexpr std::string_view kCurly = "\u2019";
    return (front ? w.starts_with(kCurly) : w.ends_with(kCurly)) ? kCurly.size() : size_t{0};
  };
  while (size_t n = is_mark(word, true)) word.remove_prefix(n);
  while (size_t n = is_mark(word, false)) word.remove_suffix(n);
  return word;
}

// Pieces of a comma text keep their blanks, as "Zed, Fox" gives "Zed" and " Fox"; name_words()
// drops them later. Array entries that are not strings are passed over.
std::vector<std::string> aliases_of(const profiles::ProfileRecord& record) {
  std::vector<std::string> aliases;
  auto found = record.extra.find("aliases");
  if (found == record.extra.end()) return aliases;
  if (found->is_string()) {
    std::string_view text = found->get_ref<const std::string&>();
    while (!text.empty()) {
      size_t comma = text.find(',');
      aliases.emplace_back(text.substr(0, comma));
      text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
  } else if (found->is_array()) {
    for (const auto& alias : *found)
      if (alias.is_string()) aliases.push_back(alias.get<std::string>());
  }
  return aliases;
}

}  // namespace

std::vector<std::string> name_words(std::string_view name) {
  std::string text(name);
  for (auto separator : kWideSeparators) {
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at))
      text.replace(at, separator.size(), " ");
  }
  std::vector<std::string> words;
  // The second trim is for the parts: "Jean-'Luc" yields "Luc", and the empty part in "A--B" is
  // dropped.
  auto add = [&](std::string_view word) {
    word = trim_marks(word);
    if (!word.empty()) words.emplace_back(word);
  };
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t start = 0;
    while (start < rest.size() && !is_word_byte(static_cast<unsigned char>(rest[start]))) ++start;
    size_t end = start;
    while (end < rest.size() && is_word_byte(static_cast<unsigned char>(rest[end]))) ++end;
    const std::string_view word = trim_marks(rest.substr(start, end - start));
    add(word);
    // A checker may see the parts of a hyphenated name on their own.
    if (word.find('-') != std::string_view::npos) {
      // The last part has no dash after it, so the word's size stands in. For "Marchetti-Vale", 14
      // bytes, dash is 9 and then 14, and at = 15 ends the loop.
      for (size_t at = 0; at <= word.size();) {
        size_t dash = std::min(word.find('-', at), word.size());
        add(word.substr(at, dash - at));
        at = dash + 1;
      }
    }
    // At least one byte, a letter or a separator, has been passed by now, so the loop always ends.
    rest.remove_prefix(end);
  }
  return words;
}

std::vector<std::string> story_names(const fs::path& project_root) {
  std::vector<std::string> names;
  // One set serves all profiles: a surname shared by two characters is returned once, where it
  // first appeared.
  std::unordered_set<std::string> seen;
  auto add_words = [&](std::string_view text) {
    for (auto& word : name_words(text))
      if (seen.insert(word).second) names.push_back(std::move(word));
  };
  for (const auto& ref : profiles::list_project_profiles(project_root)) {
    add_words(ref.name);
    try {
      for (const auto& alias : aliases_of(profiles::load_profile(ref))) add_words(alias);
    } catch (const core::ApiError&) {
      // gone or unreadable since it was listed: its name above is all there is
    }
  }
  return names;
}

}  // namespace tessaly::spelling
