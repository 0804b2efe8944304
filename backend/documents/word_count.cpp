#include "documents/word_count.hpp"

#include "core/atomic_file.hpp"
#include "core/file_memo.hpp"
#include "documents/chapters.hpp"
#include "documents/storage.hpp"

namespace tessaly::documents {

namespace {

/// Bytes of the space that starts at `at` (0 when none): a space, a tab to a carriage return, or
/// in UTF-8 one of the Unicode spaces (U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
/// U+205F, U+3000, U+FEFF).
size_t space_at(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
  };
  const unsigned first = byte(0);
  if (first == ' ' || (first >= '\t' && first <= '\r')) return 1;
  if (first < 0xc2) return 0;
  if (first == 0xc2) return byte(1) == 0xa0 ? 2 : 0;
  const unsigned second = byte(1), third = byte(2);
  if (first == 0xe1) return second == 0x9a && third == 0x80 ? 3 : 0;
  if (first == 0xe2) {
    if (second == 0x80)
      return third <= 0x8a || third == 0xa8 || third == 0xa9 || third == 0xaf ? 3 : 0;
    return second == 0x81 && third == 0x9f ? 3 : 0;
  }
  if (first == 0xe3) return second == 0x80 && third == 0x80 ? 3 : 0;
  if (first == 0xef) return second == 0xbb && third == 0xbf ? 3 : 0;
  return 0;
}

/// Marks Markdown uses on their own: headings, rules, quotes, bullets, emphasis, fences, tables.
bool markup_only(std::string_view token) {
  return token.find_first_not_of("#*-_+>=~`|:\\") == std::string_view::npos;
}

/// "1." or "12)" opening a line: an ordered list's marker.
bool list_number(std::string_view token) {
  if (token.size() < 2 || token.size() > 10) return false;
  const char last = token.back();
  if (last != '.' && last != ')') return false;
  token.remove_suffix(1);
  return token.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> WordScanner::next() {
  while (at_ < text_.size()) {
    while (at_ < text_.size()) {
      const size_t space = space_at(text_, at_);
      if (space == 0) break;
      if (text_[at_] == '\n' || text_[at_] == '\r') line_start_ = true;
      at_ += space;
    }
    const size_t start = at_;
    while (at_ < text_.size()) {
      // Most bytes are printable ASCII, which is never a space: no need to look further.
      const auto byte = static_cast<unsigned char>(text_[at_]);
      if ((byte <= ' ' || byte >= 0x80) && space_at(text_, at_) != 0) break;
      ++at_;
    }
    if (start == at_) break;
    const std::string_view token = text_.substr(start, at_ - start);
    if (markup_only(token) || (line_start_ && list_number(token))) continue;
    line_start_ = false;
    return token;
  }
  return std::nullopt;
}

size_t count_words(std::string_view text) {
  size_t words = 0;
  for (WordScanner scanner(text); scanner.next();) ++words;
  return words;
}

size_t manuscript_word_count(const std::filesystem::path& root) {
  // Every save asks for the book's words; only chapters whose file changed are read again.
  static core::FileMemo<size_t> counted;
  size_t words = 0;
  for (const auto& path : chapter_files(root))
    words += counted.get(path, [](const auto& file) {
      return count_words(core::read_file(file).value_or(""));
    });
  return words;
}

}  // namespace tessaly::documents
