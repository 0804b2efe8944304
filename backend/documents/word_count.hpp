#pragma once
// What a word is, once for the whole backend, and the same as the header's live count: a run of
// characters between spaces (ASCII blanks and the Unicode spaces, the non-breaking one too) that
// is not Markdown markup alone (`#`, `* * *`, `---`, `>`, a list marker, loose emphasis marks).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tessaly::documents {

/// The words of a text, one after another.
class WordScanner {
 public:
  explicit WordScanner(std::string_view text) : text_(text) {}
  /// The next word; nullopt at the end of the text.
  std::optional<std::string_view> next();

 private:
  std::string_view text_;
  size_t at_ = 0;
  bool line_start_ = true;  // no word yet on this line (markup may come first)
};

/// The number of words in `text`.
size_t count_words(std::string_view text);

/// The words of every chapter in manuscript/ together.
size_t manuscript_word_count(const std::filesystem::path& root);

}  // namespace tessaly::documents
