#pragma once
// What was worked out from a file's text, kept until the file changes. Listings that read every
// chapter or profile of a book on each request (word counts, the profile list, the progress panel)
// then read only the files changed since they last asked.
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace tessaly::core {

/// What tells a file is still the one looked at before: the same inode, of the same size, unchanged
/// since (modification and status-change times).
struct FileStamp {
  ino_t inode;
  off_t size;
  timespec modified, changed;

  static FileStamp of(const struct stat& info) {
    return {info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  }
  bool operator==(const FileStamp& other) const {
    return inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

template <typename Value>
class FileMemo {
 public:
  /// The value kept for `path` while the file is the same one (inode), of the same size and
  /// unchanged since (modification and status-change times); else `make(path)`, kept for next
  /// time. A file that cannot be looked at is worked out each time and not kept.
  template <typename Make>
  Value get(const std::filesystem::path& path, Make&& make) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return make(path);
    const FileStamp stamp = FileStamp::of(info);
    const std::string key = path.string();
    {
      std::lock_guard guard(mutex_);
      auto kept = kept_.find(key);
      if (kept != kept_.end() && kept->second.first == stamp) return kept->second.second;
    }
    Value value = make(path);
    std::lock_guard guard(mutex_);
    kept_.insert_or_assign(key, std::pair{stamp, value});
    return value;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::pair<FileStamp, Value>> kept_;
};

}  // namespace tessaly::core
