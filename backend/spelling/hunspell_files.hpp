#pragma once
// Where the system's Hunspell dictionaries are (Debian's hunspell-* packages).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::spelling {

namespace fs = std::filesystem;

/// Where dictionaries are looked for, first match wins: the folders of $DICPATH (as the hunspell
/// command reads it), then /usr/share/hunspell and /usr/share/myspell/dicts.
std::vector<fs::path> dictionary_folders();

/// The languages with an .aff and a .dic file in those folders, such as "en_GB", sorted.
std::vector<std::string> installed_languages();

struct DictionaryFiles {
  fs::path aff;
  fs::path dic;
};

/// The files of `language` ("es_MX"); nullopt when none is installed or the tag is malformed.
std::optional<DictionaryFiles> find_dictionary(std::string_view language);

}  // namespace tessaly::spelling
