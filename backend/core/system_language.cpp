/*
 * Picks the locale name from the environment and checks its shape without asking whether such a
 * language exists. A value is first cut down to language and region and then has to pass the same
 * check that callers can use for codes of their own.
 */
#include "core/system_language.hpp"

#include <cctype>
#include <cstdlib>

namespace tessaly::core {
namespace {

bool all_of_class(std::string_view text, int (*test)(int)) {
  for (char c : text)
    if (!test(static_cast<unsigned char>(c))) return false;
  return !text.empty();
}

}  // namespace

bool is_language_code(std::string_view code) {
  size_t split = code.find('_');
  std::string_view language = code.substr(0, split);
  if (language.size() < 2 || language.size() > 3 || !all_of_class(language, ::islower)) return false;
  if (split == std::string_view::npos) return true;
  std::string_view region = code.substr(split + 1);
  // A region is two capitals or three digits, so "es_419" passes while "en_us" and "en_" do not.
  return (region.size() == 2 && all_of_class(region, ::isupper)) ||
         (region.size() == 3 && all_of_class(region, ::isdigit));
}

std::string system_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view locale = value;
    // "de_DE.UTF-8" and "de_DE@euro" both become "de_DE"; a value with neither mark is kept whole,
    // because substr accepts npos as its length.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (is_language_code(locale)) return std::string(locale);
    return "en_US";  // the first one set decides, as it does for every other program
  }
  return "en_US";
}

std::string language_tag(std::string_view code) {
  std::string tag(code);
  for (char& c : tag)
    if (c == '_') c = '-';
  return tag;
}

}  // namespace tessaly::core
