#include "search/text_memo.hpp"

#include <fcntl.h>

#include "search/project_files.hpp"

namespace tessaly::search {
namespace {

constexpr size_t kMaxKeptBytes = 96u << 20;  // a series of ten long books, with room to spare

}  // namespace

bool TextMemo::Stamp::operator==(const Stamp& other) const {
  return inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
         changed.tv_nsec == other.changed.tv_nsec;
}

std::shared_ptr<const std::string> TextMemo::text(int folder, const char* relpath,
                                                  const std::string& key) {
  struct stat info {};
  if (::fstatat(folder, relpath, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return nullptr;
  const Stamp stamp{info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  {
    std::lock_guard guard(mutex_);
    auto kept = kept_.find(key);
    if (kept != kept_.end() && kept->second.stamp == stamp) return kept->second.text;
  }
  // Read outside the lock. A file changed while it is read gets a newer stamp than the one kept
  // with it, so the next search reads it again.
  std::string buffer;
  if (!read_text_file_at(folder, relpath, buffer)) return nullptr;
  auto text = std::make_shared<const std::string>(std::move(buffer));
  std::lock_guard guard(mutex_);
  if (auto old = kept_.find(key); old != kept_.end()) {
    bytes_ -= old->second.text->size();
    kept_.erase(old);
  }
  if (bytes_ + text->size() <= max_bytes_) {  // when full, further texts are read each time
    bytes_ += text->size();
    kept_.emplace(key, Kept{stamp, text});
  }
  return text;
}

TextMemo& searched_texts() {
  static TextMemo memo(kMaxKeptBytes);
  return memo;
}

}  // namespace tessaly::search
