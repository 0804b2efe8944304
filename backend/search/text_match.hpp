#pragma once
// Literal text matching over UTF-8 without copying the text. Candidates come from a 16-byte-wide
// scan for the query's first and last bytes (in each of their case forms), checked in full only
// where both sit; a Horspool scan over per-position byte classes covers queries whose edge bytes
// have more forms. Letters outside ASCII count as letters for whole-word matching, and the
// Latin, Greek and Cyrillic alphabets fold case.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::search {

/// The case-folded form of a code point (lower case for the alphabets folded here). Folding
/// never changes the length of a code point's UTF-8 form.
char32_t fold_case(char32_t code_point);

/// True for letters (any script), digits and "_": what a whole word may not touch.
bool is_word_char(char32_t code_point);

/// What a byte that is not part of valid UTF-8 decodes to (with length 1).
constexpr char32_t kInvalid = 0xFFFD;

/// Decodes the code point starting at `pos`; sets `length`.
char32_t decode_at(std::string_view text, size_t pos, size_t& length);

/// Counts UTF-16 code units in `text`, the unit the interface measures columns in.
size_t utf16_length(std::string_view text);

class Matcher {
 public:
  Matcher(std::string_view query, bool case_sensitive, bool whole_word);

  /// Calls `hit(start)` for every match in `text`, left to right, not overlapping; a match is
  /// `query_bytes()` long (folding keeps lengths). Stops early when `hit` returns false.
  template <typename Hit>
  void for_each(std::string_view text, Hit&& hit) const {
    size_t pos = 0;
    while ((pos = next(text, pos)) != std::string_view::npos) {
      if (!whole_word_ || at_word_edges(text, pos)) {
        if (!hit(pos)) return;
        pos += query_.size();
      } else {
        pos += 1;
      }
    }
  }

  size_t query_bytes() const { return query_.size(); }
  bool empty() const { return query_.empty(); }

 private:
  /// The first match start at or after `from`, ignoring word edges.
  size_t next(std::string_view text, size_t from) const;
  size_t next_by_edges(std::string_view text, size_t from) const;
  size_t next_by_horspool(std::string_view text, size_t from) const;
  bool matches_at(std::string_view text, size_t start) const;
  bool same_folded(std::string_view text, size_t start) const;
  bool at_word_edges(std::string_view text, size_t start) const;

  std::string query_;  // folded unless case-sensitive
  bool case_sensitive_;
  bool whole_word_;
  std::array<std::uint32_t, 256> skip_{};
  // The forms of the first and last query byte (two equal ones when there is one form).
  std::array<unsigned char, 2> first_{}, last_{};
  bool edges_ = false;  // first_/last_ hold every form
  // For each query position, the bytes a text may hold there (bitset of 256).
  std::vector<std::array<std::uint64_t, 4>> classes_;
};

}  // namespace tessaly::search
