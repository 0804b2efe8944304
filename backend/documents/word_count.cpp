#include "documents/word_count.hpp"

#include <cstdint>
#include <cstring>

#include "core/atomic_file.hpp"
#include "core/file_memo.hpp"
#include "documents/chapters.hpp"
#include "documents/storage.hpp"

namespace tessaly::documents {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

/// The high bit of each byte of `x` that is a blank: a space, or a tab to a carriage return.
uint64_t blank_bytes(uint64_t x) {
  const uint64_t low = x & ~kHigh;
  const uint64_t space = low ^ (0x20 * kOnes);
  const uint64_t is_space = ~((space + ~kHigh) | space);         // high bit where the byte is 0x20
  const uint64_t from_tab = low + (0x80 - '\t') * kOnes;         // high bit where the byte >= 9
  const uint64_t past_return = low + (0x80 - '\r' - 1) * kOnes;  // high bit where the byte >= 14
  return (is_space | (from_tab & ~past_return)) & ~x & kHigh;
}

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

size_t count_words(std::string_view text) {
  // Eight bytes at a time: saves count the words of every version they keep, whole books at once.
  size_t words = 0;
  uint64_t previous_blank = kHigh >> 56 << 56;  // the start of the text counts as a blank
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, text.data() + i, 8);
    const uint64_t blanks = blank_bytes(chunk);
    const uint64_t starts = ~blanks & kHigh & ((blanks << 8) | (previous_blank >> 56));
    words += static_cast<size_t>(((starts >> 7) * kOnes) >> 56);  // adds up the eight 0-or-1 bytes
    previous_blank = blanks;
  }
  bool in_word = i > 0 && !(previous_blank >> 63);
  for (; i < text.size(); ++i) {
    const bool is_blank = blank(text[i]);
    words += !is_blank && !in_word;
    in_word = !is_blank;
  }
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
