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
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  return {true, digits};
}

bool name_number_less(std::string_view a, std::string_view b) {
  const LeadingNumber x = leading_number(a), y = leading_number(b);
  if (x.present != y.present) return x.present;
  // Compared as digit strings, so a number of any length orders without overflow.
  if (x.present && x.digits != y.digits)
    return x.digits.size() != y.digits.size() ? x.digits.size() < y.digits.size()
                                              : x.digits < y.digits;
  return a < b;
}

}  // namespace

bool number_order_less(std::string_view a, std::string_view b) {
  while (true) {
    const size_t slash_a = a.find('/'), slash_b = b.find('/');
    const std::string_view name_a = a.substr(0, slash_a), name_b = b.substr(0, slash_b);
    if (name_a != name_b) return name_number_less(name_a, name_b);
    if (slash_a == std::string_view::npos || slash_b == std::string_view::npos)
      return slash_a == std::string_view::npos && slash_b != std::string_view::npos;
    a.remove_prefix(slash_a + 1);
    b.remove_prefix(slash_b + 1);
  }
}

}  // namespace tessaly::core
