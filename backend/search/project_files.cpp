#include "search/project_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"

namespace tessaly::search {
namespace {

constexpr std::array<std::string_view, 4> kFolders{"manuscript", "notes", "summaries", "profiles"};
constexpr std::array<std::string_view, 3> kExtensions{".md", ".markdown", ".txt"};
constexpr int kMaxDepth = 32;  // folders inside folders; deeper ones are not searched

bool is_text_name(std::string_view name) {
  std::string extension = fs::path(name).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

bool is_hidden(const fs::path& name) { return name.string().starts_with('.'); }

/// The text files under the folder `dir` names (a descriptor, relative path `rel`), by d_type
/// where the file system gives it: a search walks thousands of entries and a stat for each
/// costs more than reading them.
void collect_text_files(int dir, const std::string& rel, int depth, std::vector<std::string>& found) {
  DIR* stream = ::fdopendir(dir);
  if (!stream) {
    ::close(dir);
    return;
  }
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.')) continue;  // ".", ".." and hidden entries
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(::dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
    }
    const std::string path = rel + '/' + entry->d_name;
    if (type == DT_REG && is_text_name(name)) {
      found.push_back(path);
    } else if (type == DT_DIR && depth < kMaxDepth) {
      int child = ::openat(::dirfd(stream), entry->d_name,
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) collect_text_files(child, path, depth + 1, found);
    }
  }
  ::closedir(stream);
}

}  // namespace

std::vector<std::string> searchable_files(const fs::path& root) {
  std::vector<std::string> all;
  OpenFolder project(root);
  if (project.fd() < 0) return all;
  for (auto folder : kFolders) {
    int base = ::openat(project.fd(), std::string(folder).c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (base < 0) continue;
    std::vector<std::string> found;
    collect_text_files(base, std::string(folder), 0, found);
    std::sort(found.begin(), found.end(), core::number_order_less);
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

fs::path require_searchable(const fs::path& root, std::string_view relpath) {
  fs::path path = core::confine_relative(root, relpath);
  fs::path rel(std::string{relpath});
  auto first = rel.begin();
  bool in_folder = first != rel.end() &&
                   std::find(kFolders.begin(), kFolders.end(), first->string()) != kFolders.end();
  bool hidden = std::any_of(rel.begin(), rel.end(), [](const fs::path& p) { return is_hidden(p); });
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  if (!in_folder || hidden || !is_text_name(rel.filename().string()) || fs::is_symlink(status))
    throw core::bad_request(fmt::format("'{}' is not a file that project search reads.", relpath));
  if (!fs::is_regular_file(status)) throw core::not_found(fmt::format("'{}' does not exist.", relpath));
  return path;
}

OpenFolder::OpenFolder(const fs::path& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

bool read_text_file(const fs::path& path, std::string& buffer) {
  return read_text_file_at(AT_FDCWD, path.c_str(), buffer);
}

bool read_text_file_at(int folder, const char* relpath, std::string& buffer) {
  int fd = ::openat(folder, relpath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    // resize_and_overwrite would skip zeroing; a resize of a reused buffer rarely grows.
    buffer.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (ok && done < buffer.size()) {
      ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the file shrank while read: take what is there
      done += static_cast<size_t>(got);
    }
    buffer.resize(done);
  }
  ::close(fd);
  return ok && std::memchr(buffer.data(), '\0', buffer.size()) == nullptr;
}

}  // namespace tessaly::search
