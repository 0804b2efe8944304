#pragma once
// The story's own names, which spelling must never flag: the names and aliases of every
// character, location, lore and relationship profile of a book and of its series.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::spelling {

namespace fs = std::filesystem;

/// The words of a name ("Zoë Marchetti-Vale" → "Zoë", "Marchetti-Vale", "Marchetti", "Vale"):
/// split at blanks and punctuation, apostrophes and hyphens kept inside a word.
std::vector<std::string> name_words(std::string_view name);

/// Every word of the names and aliases (`aliases`: a list, or one text separated by commas) of
/// the project's profiles and its series', without repeats. Unreadable profiles are left out.
std::vector<std::string> story_names(const fs::path& project_root);

}  // namespace tessaly::spelling
