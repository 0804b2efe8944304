// The window's own spell checker (WebKit's, through Enchant) follows the page's: the project's
// language and the words the author added, ignored or named in the story.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "bridge_requests.hpp"

namespace tessaly::host {

/// Points Enchant at Tessaly's own folder (<config>/tessaly/enchant) before WebKit starts, so the
/// word lists written here are the window's and no other program's lists are read or changed.
void use_own_spelling_folder();

/// Enchant's personal word list for `language` in `folder`: "<folder>/<language>.dic".
std::filesystem::path word_list_path(const std::filesystem::path& folder, std::string_view language);

/// The word list's text: one word a line. Enchant rereads the file when it changes.
std::string word_list_text(const std::vector<std::string>& words);

/// Replaces the word list of `language` in `folder` atomically; false with the reason.
bool write_word_list(const std::filesystem::path& folder, std::string_view language,
                     const std::vector<std::string>& words, std::string& error);

/// Writes the request's words for the window's checker and makes its language the checked one.
bool apply_spelling(WebKitWebContext* context, const SetSpellingRequest& request, std::string& error);

}  // namespace tessaly::host
