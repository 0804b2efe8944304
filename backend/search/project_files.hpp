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

/// The same, for a path relative to an open folder (a search opens the project once and reads
/// thousands of files below it without walking the whole path each time).
bool read_text_file_at(int folder, const char* relpath, std::string& buffer);

/// An open project folder for read_text_file_at; closed when it goes out of scope.
class OpenFolder {
 public:
  explicit OpenFolder(const fs::path& path);
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace tessaly::search
