#include "core/system_language.hpp"

#include <cstdlib>

namespace tessaly::core {
namespace {

bool all_of(std::string_view text, bool (*test)(char)) {
  for (char c : text)
    if (!test(c)) return false;
  return true;
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_language_tag(std::string_view tag) {
  std::string_view language = tag.substr(0, tag.find('_'));
  if (language.size() < 2 || language.size() > 3 || !all_of(language, is_lower)) return false;
  if (language.size() == tag.size()) return true;
  std::string_view region = tag.substr(language.size() + 1);
  return (region.size() == 2 && all_of(region, is_upper)) ||
         (region.size() == 3 && all_of(region, is_digit));
}

std::string system_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view locale(value);
    // "de_DE.UTF-8@euro" → "de_DE"
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (is_language_tag(locale)) return std::string(locale);
    return "en_US";  // the first one set decides, as the C library reads them
  }
  return "en_US";
}

}  // namespace tessaly::core
