/*
 * Reads and edits text files that hold one word a line. A change checks the word, locks the
 * folder, reads the text, and edits both the text and the list of words expected from it;
 * replace_list() compares the two before writing. words_of() is the one reader of the format, used
 * for plain reads and for that comparison. read_word_list() takes no lock and relies on the file
 * being replaced whole.
 */
#include "spelling/word_lists.hpp"

#include <unordered_set>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/dirs.hpp"
#include "core/error.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"

namespace tessaly::spelling {
namespace {

// Bytes, not letters: 50 two-byte letters fit, 51 do not.
constexpr size_t kMaxWordBytes = 100;
// A list past this many bytes is refused rather than rewritten on every add.
constexpr size_t kMaxListBytes = 4u << 20;

/// Calls `line` with each line of `text` (without its line break).
template <typename F>
void each_line(std::string_view text, F&& line) {
  // A closing line break starts no extra line: "a\nb\n" gives "a" and "b".
  while (!text.empty()) {
    size_t end = text.find('\n');
    line(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// An empty view means the line holds no word. Trimming comes first, so an indented "#" also marks
// a comment.
std::string_view word_on(std::string_view line) {
  std::string_view word = core::trim_view(line);
  return word.starts_with('#') ? std::string_view{} : word;
}

// A missing file counts as empty text, which lets the first add create it.
std::string current_text(const fs::path& file) {
  auto text = core::read_file(file);
  if (!text) return {};
  if (text->size() > kMaxListBytes)
    throw core::conflict(fmt::format("The word list {} is too large to change.", file.string()));
  return std::move(*text);
}

/// Replaces the list with `text` once its reader finds exactly the words expected.
void replace_list(const fs::path& file, const std::string& text,
                  const std::vector<std::string>& expected) {
  // A mismatch means the edit would lose or alter words; throwing here leaves the old file in
  // place.
  if (words_of(text) != expected)
    throw std::runtime_error("word list text does not read back as written");
  core::write_file_atomic(file, text);
}

}  // namespace

fs::path project_dictionary(const fs::path& project_root) {
  return core::confine_in(project_root, "", "dictionary.txt");
}

fs::path personal_dictionary() { return core::config_dir() / "dictionary.txt"; }

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  // The views point into `text`, so growth of `words` does not invalidate them.
  std::unordered_set<std::string_view> seen;
  each_line(text, [&](std::string_view line) {
    std::string_view word = word_on(line);
    if (!word.empty() && seen.insert(word).second) words.emplace_back(word);
  });
  return words;
}

std::vector<std::string> read_word_list(const fs::path& file) {
  auto text = core::read_file(file);
  if (!text || text->size() > kMaxListBytes || !core::valid_utf8(*text)) return {};
  return words_of(*text);
}

std::string checked_word(std::string_view word) {
  std::string_view trimmed = core::trim_view(word);
  if (trimmed.empty()) throw core::bad_request("The word is empty.");
  if (trimmed.size() > kMaxWordBytes)
    throw core::bad_request("The word is too long for the dictionary (at most 100 bytes).");
  if (!core::valid_utf8(trimmed)) throw core::bad_request("The word is not valid UTF-8 text.");
  for (char c : trimmed) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, as they belong to accented and other letters; a line break would
    // turn one entry into two.
    if (byte < 0x20 || byte == 0x7F || c == ' ')
      throw core::bad_request("A dictionary entry is one word, without blanks or line breaks.");
  }
  // word_on() would take such an entry for a comment, and replace_list() would then refuse the
  // text.
  if (trimmed.starts_with('#'))
    throw core::bad_request("A dictionary entry cannot start with \"#\".");
  return std::string(trimmed);
}

void add_word(const fs::path& file, std::string_view word) {
  std::string entry = checked_word(word);
  // Taken before the read, so two adds cannot start from the same text and lose one of the words.
  auto lock = core::lock_folder(file.parent_path());
  std::string text = current_text(file);
  std::vector<std::string> words = words_of(text);
  if (std::find(words.begin(), words.end(), entry) != words.end()) return;
  // A hand-edited file may lack its last line break; adding "dog" after "cat" would then give
  // "catdog".
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += entry + '\n';
  words.push_back(entry);
  core::create_folders(file.parent_path());
  replace_list(file, text, words);
}

void remove_word(const fs::path& file, std::string_view word) {
  std::string entry = checked_word(word);
  auto lock = core::lock_folder(file.parent_path());
  std::string text = current_text(file);
  std::vector<std::string> words = words_of(text);
  if (std::find(words.begin(), words.end(), entry) == words.end()) return;
  std::string kept;
  each_line(text, [&](std::string_view line) {
    // Comparing the trimmed word also removes "  cat  " and repeated lines, but keeps the comment
    // "# cat".
    if (word_on(line) == entry) return;
    kept.append(line);
    kept += '\n';
  });
  std::erase(words, entry);
  replace_list(file, kept, words);
}

}  // namespace tessaly::spelling
