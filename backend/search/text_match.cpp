#include "search/text_match.hpp"

#include <cstring>

namespace tessaly::search {
namespace {

bool between(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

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

void add_byte(std::array<std::uint64_t, 4>& set, unsigned char byte) {
  set[byte >> 6] |= std::uint64_t{1} << (byte & 63);
}

bool has_byte(const std::array<std::uint64_t, 4>& set, unsigned char byte) {
  return (set[byte >> 6] >> (byte & 63)) & 1;
}

}  // namespace

char32_t fold_case(char32_t c) {
  if (between(c, 'A', 'Z')) return c + 32;
  if (c < 0xC0) return c;
  if (between(c, 0xC0, 0xDE) && c != 0xD7) return c + 32;
  if (between(c, 0x100, 0x137) || between(c, 0x14A, 0x177)) return c | 1;
  if (between(c, 0x139, 0x148) || between(c, 0x179, 0x17E)) return (c & 1) ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (between(c, 0x391, 0x3A9) && c != 0x3A2) return c + 32;
  if (between(c, 0x410, 0x42F)) return c + 32;
  if (between(c, 0x400, 0x40F)) return c + 80;
  return c;
}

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

char32_t decode_at(std::string_view text, size_t pos, size_t& length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  unsigned char lead = s[pos];
  length = 1;
  if (lead < 0x80) return lead;
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (need == 0 || pos + need > text.size() || lead > 0xF4) return kInvalid;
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
    return;
  }
  // Fold the query, and note for each byte position every byte a case form may hold there.
  for (size_t pos = 0; pos < query.size();) {
    size_t length = 0;
    char32_t c = decode_at(query, pos, length);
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
    char32_t low = folded > 0x50 ? folded - 0x50 : 0;
    for (char32_t variant = low; variant <= folded + 0x50; ++variant) {
      if (variant == folded || fold_case(variant) == folded) {
        std::string form = encode(variant);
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
  skip_.fill(static_cast<std::uint32_t>(m));
  for (size_t i = 0; i + 1 < m; ++i)
    for (int b = 0; b < 256; ++b)
      if (has_byte(classes_[i], static_cast<unsigned char>(b)))
        skip_[b] = static_cast<std::uint32_t>(m - 1 - i);
}

size_t Matcher::next(std::string_view text, size_t from) const {
  const size_t m = query_.size();
  if (m == 0 || from >= text.size() || text.size() - from < m) return std::string_view::npos;
  if (case_sensitive_) {
    const void* found = memmem(text.data() + from, text.size() - from, query_.data(), m);
    return found ? static_cast<const char*>(found) - text.data() : std::string_view::npos;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const auto& last = classes_[m - 1];
  for (size_t pos = from; pos + m <= text.size();) {
    unsigned char end = s[pos + m - 1];
    if (has_byte(last, end) && same_folded(text, pos)) return pos;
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
    if (text_length != query_length || fold_case(got) != want) return false;
    if (want == kInvalid && query_length == 1 && text[start + i] != query_[i]) return false;
    i += query_length;
  }
  return true;
}

bool Matcher::at_word_edges(std::string_view text, size_t start) const {
  if (start > 0) {
    size_t lead = start - 1;
    while (lead > 0 && start - lead < 4 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
      --lead;
    size_t length = 0;
    if (is_word_char(decode_at(text, lead, length))) return false;
  }
  size_t end = start + query_.size();
  if (end < text.size()) {
    size_t length = 0;
    if (is_word_char(decode_at(text, end, length))) return false;
  }
  return true;
}

}  // namespace tessaly::search
