/*
 * Decides which files belong to project search and reads them. Listing walks four fixed folders
 * and keeps regular files with a text extension, leaving out links and anything hidden. The check
 * for a single path applies the same rules to a name sent by a caller, so a change to one has to
 * be made in the other. Reading is separate and judges the opened file itself.
 */
#include "search/project_files.hpp"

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

bool is_text_name(const fs::path& name) {
  std::string extension = name.extension().string();
  // Lower-casing lets NOTES.MD match .md. The unsigned char parameter matters because tolower is
  // undefined for negative values.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

bool is_hidden(const fs::path& name) { return name.string().starts_with('.'); }

}  // namespace

std::vector<std::string> searchable_files(const fs::path& root) {
  std::vector<std::string> all;
  for (auto folder : kFolders) {
    std::error_code ec;
    fs::path base;
    try {
      base = core::project_folder(root, folder);
    } catch (const core::ApiError&) {
      continue;  // a link or a file in the folder's place holds none of the project's files
    }
    // symlink_status does not follow links, so a linked folder is skipped here just like a missing
    // one.
    if (!fs::is_directory(fs::symlink_status(base, ec))) continue;
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(base, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path name = it->path().filename();
      auto status = it->symlink_status(ec);
      if (ec) break;
      if (is_hidden(name) || fs::is_symlink(status)) {
        // Skipping the entry alone would still let the iterator descend, so a hidden folder also
        // has to be closed off.
        if (fs::is_directory(status)) it.disable_recursion_pending();
        continue;
      }
      if (fs::is_regular_file(status) && is_text_name(name))
        found.push_back(it->path().lexically_relative(root).generic_string());
    }
    // Sorting happens within each folder, which keeps the order of kFolders overall: manuscript
    // files come before notes.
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
  // Every component is tested, not just the file name, so notes/.old/a.md is refused as the
  // listing would leave it out.
  bool hidden = std::any_of(rel.begin(), rel.end(), [](const fs::path& p) { return is_hidden(p); });
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  // The rules come before existence: a missing notes/a.md gives 404, while images/a.md gives 400
  // whether it exists or not.
  if (!in_folder || hidden || !is_text_name(rel.filename()) || fs::is_symlink(status))
    throw core::bad_request(fmt::format("'{}' is not a file that project search reads.", relpath));
  if (!fs::is_regular_file(status)) throw core::not_found(fmt::format("'{}' does not exist.", relpath));
  return path;
}

bool read_text_file(const fs::path& path, std::string& buffer) {
  // O_NOFOLLOW makes the open fail if the last component is a link, even one put there after the
  // path was checked.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    // resize_and_overwrite would skip zeroing; a resize of a reused buffer rarely grows.
    buffer.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    // read may return fewer bytes than asked for, so the loop goes on from done. Bytes added after
    // fstat are not picked up, as the size is fixed by then.
    while (ok && done < buffer.size()) {
      ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the file shrank while read: take what is there
      done += static_cast<size_t>(got);
    }
    buffer.resize(done);
  }
  ::close(fd);
  // A zero byte marks the content as not text, and the result is false although the buffer was
  // filled. An empty file counts as text.
  return ok && std::memchr(buffer.data(), '\0', buffer.size()) == nullptr;
}

}  // namespace tessaly::search
