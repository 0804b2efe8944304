#pragma once
// The author's language as the system names it, for settings that default to it.
#include <string>
#include <string_view>

namespace tessaly::core {

/// The language of the system's locale as a tag such as "en_US" (from LC_ALL, LC_MESSAGES, LANG,
/// the first set); "en_US" when the locale names none ("C", "POSIX", unset).
std::string system_language();

/// True for a tag such as "en", "en_US", "es_ES" or "pt_BR": a language of 2 or 3 letters, then
/// optionally "_" and a region of 2 capitals or 3 digits.
bool is_language_tag(std::string_view tag);

}  // namespace tessaly::core
