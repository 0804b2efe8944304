/*
 * Finds dictionaries by trying the folders in order for an .aff and a .dic file of the same name.
 * find_dictionary() decides what counts as installed; installed_languages() only collects
 * candidate names from .aff files and puts each to that test. Nothing is cached, so a dictionary
 * installed during the run is found by the next call.
 */
#include "spelling/hunspell_files.hpp"

#include <cstdlib>
#include <set>

#include "core/system_language.hpp"

namespace tessaly::spelling {
namespace {

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);  // follows Debian's links (es_MX.dic → es_ES.dic)
}

}  // namespace

std::vector<fs::path> dictionary_folders() {
  std::vector<fs::path> folders;
  if (const char* dicpath = std::getenv("DICPATH")) {
    std::string_view rest(dicpath);
    while (!rest.empty()) {
      // Empty parts are skipped: "/a::/b" gives /a and /b.
      size_t colon = rest.find(':');
      if (auto part = rest.substr(0, colon); !part.empty()) folders.emplace_back(part);
      rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
  }
  folders.emplace_back("/usr/share/hunspell");
  folders.emplace_back("/usr/share/myspell/dicts");
  return folders;
}

std::vector<std::string> installed_languages() {
  std::set<std::string> found;
  for (const auto& folder : dictionary_folders()) {
    std::error_code ec;
    // A missing folder sets ec, which ends the loop before its first step instead of throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& path = it->path();
      if (path.extension() != ".aff") continue;
      std::string language = path.stem().string();
      if (core::is_language_code(language) && find_dictionary(language)) found.insert(language);
    }
  }
  return {found.begin(), found.end()};
}

std::optional<DictionaryFiles> find_dictionary(std::string_view language) {
  if (!core::is_language_code(language)) return std::nullopt;
  for (const auto& folder : dictionary_folders()) {
    DictionaryFiles files{folder / (std::string(language) + ".aff"),
                          folder / (std::string(language) + ".dic")};
    if (is_file(files.aff) && is_file(files.dic)) return files;
  }
  return std::nullopt;
}

}  // namespace tessaly::spelling
