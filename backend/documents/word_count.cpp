#include "documents/word_count.hpp"

#include "core/atomic_file.hpp"
#include "documents/chapters.hpp"
#include "documents/storage.hpp"

namespace tessaly::documents {

size_t count_words(std::string_view text) {
  size_t words = 0;
  bool in_word = false;
  for (char c : text) {
    bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (!blank && !in_word) ++words;
    in_word = !blank;
  }
  return words;
}

size_t manuscript_word_count(const std::filesystem::path& root) {
  size_t words = 0;
  for (const auto& chapter : list_chapters(root))
    words += count_words(core::read_file(chapter_path(root, chapter.filename)).value_or(""));
  return words;
}

}  // namespace tessaly::documents
