/*
 * Checks and converts text encodings byte by byte and orders numbered names. The validator accepts
 * or refuses a whole text, while the two Latin converters build a new string in one pass. The
 * ordering compares paths one folder at a time and hands the first differing pair of names to a
 * comparison of their leading numbers.
 */
#include "core/text.hpp"

namespace tessaly::core {

bool valid_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    // Only the second byte ever has a narrower range than 80 to BF. Narrowing it by lead byte is
    // enough to refuse overlong forms, surrogates and values past the last code point, without
    // decoding the character.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused here, before the loop below reads its
    // bytes.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

namespace {

/// The digits a name starts with, without leading zeros ("007-x" gives "7", "0-x" gives "").
struct LeadingNumber {
  bool present = false;
  std::string_view digits;
};

LeadingNumber leading_number(std::string_view name) {
  size_t end = 0;
  while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
  if (end == 0) return {};
  std::string_view digits = name.substr(0, end);
  // For a name such as "000-x" the search finds no other digit and returns npos; the minimum turns
  // that into the full length, so the digits become empty and sort below every other number.
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  return {true, digits};
}

bool name_number_less(std::string_view a, std::string_view b) {
  const LeadingNumber x = leading_number(a), y = leading_number(b);
  // When just one of the two names has a number, that one comes first.
  if (x.present != y.present) return x.present;
  // Compared as digit strings, so a number of any length orders without overflow.
  if (x.present && x.digits != y.digits)
    return x.digits.size() != y.digits.size() ? x.digits.size() < y.digits.size()
                                              : x.digits < y.digits;
  // Equal numbers fall through to the whole name, so "01-a" and "1-a" still have a fixed order.
  return a < b;
}

}  // namespace

bool number_order_less(std::string_view a, std::string_view b) {
  while (true) {
    const size_t slash_a = a.find('/'), slash_b = b.find('/');
    const std::string_view name_a = a.substr(0, slash_a), name_b = b.substr(0, slash_b);
    if (name_a != name_b) return name_number_less(name_a, name_b);
    // All folders so far are equal. The path that ends first is the smaller one, and two equal
    // paths give false, which std::sort needs from its comparison.
    if (slash_a == std::string_view::npos || slash_b == std::string_view::npos)
      return slash_a == std::string_view::npos && slash_b != std::string_view::npos;
    a.remove_prefix(slash_a + 1);
    b.remove_prefix(slash_b + 1);
  }
}

std::string latin1_to_utf8(std::string_view text, bool latin9) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    char32_t point = byte;
    if (latin9) {
      switch (byte) {
        case 0xA4: point = 0x20AC; break;  // €
        case 0xA6: point = 0x0160; break;  // Š
        case 0xA8: point = 0x0161; break;  // š
        case 0xB4: point = 0x017D; break;  // Ž
        case 0xB8: point = 0x017E; break;  // ž
        case 0xBC: point = 0x0152; break;  // Œ
        case 0xBD: point = 0x0153; break;  // œ
        case 0xBE: point = 0x0178; break;  // Ÿ
        default: break;
      }
    }
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xC0 | (point >> 6));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      // The euro sign, 20AC, takes this branch and becomes the bytes E2 82 AC.
      out += static_cast<char>(0xE0 | (point >> 12));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> utf8_to_latin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < text.size()) {
      // The lead byte carries the top two bits and the next byte the lower six: C3 A9 gives C0 |
      // 29, which is E9. The second byte is not checked, so the input has to be valid UTF-8
      // already.
      out += static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      // Any other lead byte stands for a character past U+00FF, and one such character gives up
      // the whole text.
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace tessaly::core
