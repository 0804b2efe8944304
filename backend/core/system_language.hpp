#pragma once
// The language a project is written in, as a locale name such as "en_US".
#include <string>
#include <string_view>

namespace tessaly::core {

/// The system's language from LC_ALL, LC_MESSAGES or LANG (the first one set), without its
/// encoding or modifier; "en_US" when none names a language ("C", "POSIX" or unset).
std::string system_language();

/// True for a language ("en") or a language and region ("en_US", "pt_BR"), as dictionaries name them.
bool is_language_code(std::string_view code);

/// The code as a BCP 47 tag, the form e-books and documents write ("en_US" → "en-US").
std::string language_tag(std::string_view code);

}  // namespace tessaly::core
