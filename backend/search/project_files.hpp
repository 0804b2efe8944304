#pragma once
// Which files of a project a search reads: the text files of manuscript/, notes/, summaries/ and
// profiles/, never hidden files or folders (snapshots and history live there), exports or
// pipeline archives, and never a symlink.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::search {

namespace fs = std::filesystem;

/// Project-relative paths ("manuscript/01-a.md"), folder by folder in the order above, sorted.
std::vector<std::string> searchable_files(const fs::path& root);

/// The file a project-relative path names, if a search would read it (400 otherwise).
fs::path require_searchable(const fs::path& root, std::string_view relpath);

/// Reads a whole file into `buffer` (reused between calls to avoid allocations). False when it
/// cannot be read or holds a NUL byte (not text).
bool read_text_file(const fs::path& path, std::string& buffer);

}  // namespace tessaly::search
