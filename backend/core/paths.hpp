#pragma once
// Names sent by the interface that point inside a project are confined to their folder here.
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly::core {

namespace fs = std::filesystem;

/// A single file name inside `folder` (no separators, no "..", no NUL, not absolute). The result
/// is checked to stay inside `folder` after symlinks are resolved. 400 otherwise.
fs::path confine_file_name(const fs::path& folder, std::string_view name);

/// A relative path of one or more components inside `folder`, with the same checks.
fs::path confine_relative(const fs::path& folder, std::string_view relpath);

/// Checks that an absolute path the interface sent lies inside `folder` (symlinks resolved).
/// Returns the path relative to `folder`. 400 otherwise.
fs::path confine_absolute(const fs::path& folder, std::string_view path);

/// A folder the author chose: must be absolute (a leading "~/" means the home folder) and
/// exist as a folder. 404 when missing, 400 when not a folder or not absolute.
fs::path existing_folder(std::string_view path, std::string_view what);

/// A file or folder name made from a title: lower case ASCII letters and digits kept, runs of
/// anything else (but UTF-8 letters) turned into one "-"; never empty, never a dot name.
std::string slugify(std::string_view title, std::string_view fallback = "untitled");

/// A title kept readable but safe as one path component: separators and control characters
/// removed, blanks collapsed, at most 80 bytes, never empty or a dot name.
std::string safe_folder_name(std::string_view title, std::string_view fallback = "Untitled");

/// `parent / name`, or `parent / "name 2"`, `"name 3"`… for the first one that does not exist.
fs::path unique_child(const fs::path& parent, std::string_view name);

/// Expands a leading "~/" to the home folder.
fs::path expand_home(std::string_view path);

}  // namespace tessaly::core
