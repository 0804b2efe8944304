#pragma once
// Where a project's documents live, with every interface-sent name confined to its folder.
#include <filesystem>
#include <string_view>

namespace tessaly::documents {

namespace fs = std::filesystem;

fs::path manuscript_dir(const fs::path& root);
fs::path notes_dir(const fs::path& root);

/// A chapter file inside manuscript/ (a plain "*.md" file name; 400 otherwise).
fs::path chapter_path(const fs::path& root, std::string_view filename);
/// A note file inside notes/ (a plain "*.md" file name; 400 otherwise).
fs::path note_path(const fs::path& root, std::string_view filename);

}  // namespace tessaly::documents
