/*
 * Finds a query in UTF-8 text, byte by byte or with simple case folding. The constructor prepares
 * the query once: folded bytes, the set of bytes each position may hold, and the values the scans
 * filter by. A search then picks candidate positions by cheap byte tests and confirms each with a
 * full comparison. A match has the same byte length as the stored query, and the scans rely on
 * this to place its last byte. Word edges are a separate test, which next() does not apply.
 */
#include "search/text_match.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly::search {
namespace {

bool between(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

// The number of bytes grows with the value: 0xE9 gives 0xC3 0xA9, six low bits in the second byte
// and the rest in the first.
std::string encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The set is 256 bits in four words: byte 0x61 (97) is bit 33 of word 1.
void add_byte(std::array<std::uint64_t, 4>& set, unsigned char byte) {
  set[byte >> 6] |= std::uint64_t{1} << (byte & 63);
}

bool has_byte(const std::array<std::uint64_t, 4>& set, unsigned char byte) {
  return (set[byte >> 6] >> (byte & 63)) & 1;
}

/// The bytes of a class when it holds one or two; false when it holds more.
bool two_forms(const std::array<std::uint64_t, 4>& set, std::array<unsigned char, 2>& forms) {
  int found = 0;
  for (int b = 0; b < 256; ++b) {
    if (!has_byte(set, static_cast<unsigned char>(b))) continue;
    if (found == 2) return false;
    forms[found++] = static_cast<unsigned char>(b);
  }
  // A single form fills both slots, so the scans can compare with two values without a count.
  if (found == 1) forms[1] = forms[0];
  return found > 0;
}

}  // namespace

// Maps a capital to one small letter for ASCII, Latin, Greek and Cyrillic ranges; anything else
// stays as it is. One character always gives one character, so ß does not become "ss".
char32_t fold_case(char32_t c) {
  if (between(c, 'A', 'Z')) return c + 32;
  if (c < 0xC0) return c;
  if (between(c, 0xC0, 0xDE) && c != 0xD7) return c + 32;
  // Here capitals are even and the small letter follows: 0x100 and 0x101 both give 0x101.
  if (between(c, 0x100, 0x137) || between(c, 0x14A, 0x177)) return c | 1;
  // In these ranges the capitals are odd: 0x139 becomes 0x13A, and 0x13A stays.
  if (between(c, 0x139, 0x148) || between(c, 0x179, 0x17E)) return (c & 1) ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (between(c, 0x391, 0x3A9) && c != 0x3A2) return c + 32;
  if (between(c, 0x410, 0x42F)) return c + 32;
  if (between(c, 0x400, 0x40F)) return c + 80;
  return c;
}

// Decides where whole words end. The curly apostrophe 0x2019 lies in an excluded range and so ends
// a word, while fullwidth digits (0xFF10 to 0xFF19) fall between two ranges and count as word
// characters.
bool is_word_char(char32_t c) {
  if (c < 0x80) {
    return between(c, 'a', 'z') || between(c, 'A', 'Z') || between(c, '0', '9') || c == '_';
  }
  // Outside ASCII everything is a letter except spaces, punctuation, symbols and emoji.
  return !(between(c, 0x80, 0xBF) || c == 0xD7 || c == 0xF7 || between(c, 0x2000, 0x2BFF) ||
           between(c, 0x2E00, 0x2E7F) || between(c, 0x3000, 0x303F) || c == 0xFEFF ||
           between(c, 0xFE10, 0xFE6F) || between(c, 0xFF00, 0xFF0F) ||
           between(c, 0xFF1A, 0xFF20) || between(c, 0xFFF0, 0xFFFF) ||
           between(c, 0x1F000, 0x1FAFF));
}

// `pos` must lie inside the text. On malformed input the length stays 1, so a caller that steps by
// it always moves on.
char32_t decode_at(std::string_view text, size_t pos, size_t& length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  unsigned char lead = s[pos];
  length = 1;
  if (lead < 0x80) return lead;
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (need == 0 || pos + need > text.size() || lead > 0xF4) return kInvalid;
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for two, three or four
  // bytes.
  char32_t c = lead & (0x3F >> (need - 1));
  for (size_t i = 1; i < need; ++i) {
    if ((s[pos + i] & 0xC0) != 0x80) return kInvalid;
    c = (c << 6) | (s[pos + i] & 0x3F);
  }
  length = need;
  return c;
}

size_t utf16_length(std::string_view text) {
  size_t units = 0;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) != 0x80) ++units;  // one per code point…
    if (byte >= 0xF0) ++units;           // …two for those beyond the basic plane
  }
  return units;
}

Matcher::Matcher(std::string_view query, bool case_sensitive, bool whole_word)
    : case_sensitive_(case_sensitive), whole_word_(whole_word) {
  if (case_sensitive_) {
    query_ = query;
    if (!query_.empty()) {
      first_.fill(static_cast<unsigned char>(query_.front()));
      last_.fill(static_cast<unsigned char>(query_.back()));
      edges_ = true;
    }
    return;
  }
  // Fold the query, and note for each byte position every byte a case form may hold there.
  for (size_t pos = 0; pos < query.size();) {
    size_t length = 0;
    char32_t c = decode_at(query, pos, length);
    // The length tells an undecodable byte from a longer sequence that happens to decode to the
    // same value.
    if (c == kInvalid && length == 1) {  // a stray byte matches only itself
      query_ += query[pos];
      classes_.push_back({});
      add_byte(classes_.back(), static_cast<unsigned char>(query[pos]));
      pos += 1;
      continue;
    }
    char32_t folded = fold_case(c);
    std::string bytes = encode(folded);
    size_t first = classes_.size();
    classes_.resize(first + bytes.size());
    query_ += bytes;
    // The widest shift in fold_case apart from ÿ is 80 (0x50), so this window reaches every
    // capital of the letter. For é it finds 0xC9 and 0xE9, giving the classes {0xC3} and {0x89,
    // 0xA9}.
    char32_t low = folded > 0x50 ? folded - 0x50 : 0;
    for (char32_t variant = low; variant <= folded + 0x50; ++variant) {
      if (variant == folded || fold_case(variant) == folded) {
        std::string form = encode(variant);
        // A form of another length could not line up with the stored query's bytes, and
        // same_folded would refuse it.
        if (form.size() != bytes.size()) continue;
        for (size_t i = 0; i < form.size(); ++i)
          add_byte(classes_[first + i], static_cast<unsigned char>(form[i]));
      }
    }
    if (folded == 0xFF) {  // ÿ's capital lies far away
      std::string form = encode(0x178);
      for (size_t i = 0; i < form.size(); ++i)
        add_byte(classes_[first + i], static_cast<unsigned char>(form[i]));
    }
    pos += length;
  }
  const size_t m = query_.size();
  if (m == 0) return;
  edges_ = two_forms(classes_.front(), first_) && two_forms(classes_.back(), last_);
  // A byte found nowhere before the last position allows a jump of the full length. Later
  // positions overwrite earlier ones with smaller steps, so no match is jumped over: for "abc", a
  // gives 2, b gives 1 and other bytes 3.
  skip_.fill(static_cast<std::uint32_t>(m));
  for (size_t i = 0; i + 1 < m; ++i)
    for (int b = 0; b < 256; ++b)
      if (has_byte(classes_[i], static_cast<unsigned char>(b)))
        skip_[b] = static_cast<std::uint32_t>(m - 1 - i);
}

size_t Matcher::next(std::string_view text, size_t from) const {
  const size_t m = query_.size();
  // `from` is compared with the size first, as the unsigned subtraction would wrap around. An
  // empty query never matches.
  if (m == 0 || from >= text.size() || text.size() - from < m) return std::string_view::npos;
  return edges_ ? next_by_edges(text, from) : next_by_horspool(text, from);
}

// The caller must make sure that a whole query length is left from `start`, since memcmp does not
// check.
bool Matcher::matches_at(std::string_view text, size_t start) const {
  if (case_sensitive_) return std::memcmp(text.data() + start, query_.data(), query_.size()) == 0;
  return same_folded(text, start);
}

size_t Matcher::next_by_edges(std::string_view text, size_t from) const {
  const size_t m = query_.size();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t last_start = text.size() - m;  // the last position a match may start at
  size_t pos = from;
#if defined(__SSE2__)
  const __m128i first0 = _mm_set1_epi8(static_cast<char>(first_[0]));
  const __m128i first1 = _mm_set1_epi8(static_cast<char>(first_[1]));
  const __m128i last0 = _mm_set1_epi8(static_cast<char>(last_[0]));
  const __m128i last1 = _mm_set1_epi8(static_cast<char>(last_[1]));
  // Tests 16 starts at once. The bound keeps the tail load inside the text: with 40 bytes and a
  // query of 5, last_start is 35, blocks run at 0 and 16, and the loop below takes 32 to 35.
  for (; pos + 16 <= last_start + 1; pos += 16) {
    __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos + m - 1));
    __m128i heads = _mm_or_si128(_mm_cmpeq_epi8(head, first0), _mm_cmpeq_epi8(head, first1));
    __m128i tails = _mm_or_si128(_mm_cmpeq_epi8(tail, last0), _mm_cmpeq_epi8(tail, last1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(heads, tails)));
    // Each set bit is a start whose first and last bytes fit. Taking the lowest bit first returns
    // the earliest match; the last line of the loop clears it.
    while (mask) {
      size_t at = pos + static_cast<size_t>(__builtin_ctz(mask));
      if (matches_at(text, at)) return at;
      mask &= mask - 1;
    }
  }
#endif
  for (; pos <= last_start; ++pos) {
    bool head = s[pos] == first_[0] || s[pos] == first_[1];
    bool tail = s[pos + m - 1] == last_[0] || s[pos + m - 1] == last_[1];
    if (head && tail && matches_at(text, pos)) return pos;
  }
  return std::string_view::npos;
}

size_t Matcher::next_by_horspool(std::string_view text, size_t from) const {
  const size_t m = query_.size();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const auto& last = classes_[m - 1];
  for (size_t pos = from; pos + m <= text.size();) {
    unsigned char end = s[pos + m - 1];
    if (has_byte(last, end) && same_folded(text, pos)) return pos;
    // The step depends on the text byte under the query's last position, whether or not that byte
    // fitted.
    pos += skip_[end];
  }
  return std::string_view::npos;
}

bool Matcher::same_folded(std::string_view text, size_t start) const {
  for (size_t i = 0; i < query_.size();) {
    size_t text_length = 0;
    size_t query_length = 0;
    char32_t got = decode_at(text, start + i, text_length);
    char32_t want = decode_at(query_, i, query_length);
    // Equal lengths keep both sides in step, so one index serves text and query. The query is
    // already folded, so just the text is folded here.
    if (text_length != query_length || fold_case(got) != want) return false;
    // Undecodable bytes all decode to the same value, so the raw bytes have to be compared.
    if (want == kInvalid && query_length == 1 && text[start + i] != query_[i]) return false;
    i += query_length;
  }
  return true;
}

bool Matcher::at_word_edges(std::string_view text, size_t start) const {
  if (start > 0) {
    size_t lead = start - 1;
    // Steps back over continuation bytes to the lead byte of the preceding character, at most four
    // bytes before the match.
    while (lead > 0 && start - lead < 4 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
      --lead;
    size_t length = 0;
    if (is_word_char(decode_at(text, lead, length))) return false;
  }
  // The start and end of the text count as edges: "cat" passes in "cat." and fails in "cats".
  size_t end = start + query_.size();
  if (end < text.size()) {
    size_t length = 0;
    if (is_word_char(decode_at(text, end, length))) return false;
  }
  return true;
}

}  // namespace tessaly::search
