#pragma once
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::core {

/// The text without leading and trailing blanks and line breaks.
inline std::string_view trim_view(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

/// trim_view as an owned string.
inline std::string trimmed(std::string_view text) { return std::string(trim_view(text)); }

/// True when both texts hold the same letters, upper and lower case alike (ASCII).
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

/// How many UTF-16 code units (a JavaScript string's length) the UTF-8 `text` makes.
inline size_t utf16_length(std::string_view text) {
  size_t units = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

/// Order of names that start with a number ("1-", "2-", "10-", "100-"): by that number, then by
/// the whole name; names without one come after. Paths compare folder by folder the same way
/// ("manuscript/2-a.md" before "manuscript/10-b.md"). Chapters are ordered this way everywhere.
bool number_order_less(std::string_view a, std::string_view b);

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
/// U+10FFFF).
bool valid_utf8(std::string_view text);

/// Text in ISO 8859-1 (or, with `latin9`, ISO 8859-15: the euro sign and its seven other
/// letters) as UTF-8. Older dictionaries and thesauri are stored that way.
std::string latin1_to_utf8(std::string_view text, bool latin9 = false);

/// Valid UTF-8 text as ISO 8859-1; nullopt when it holds a character that has no byte there.
std::optional<std::string> utf8_to_latin1(std::string_view text);

}  // namespace tessaly::core
