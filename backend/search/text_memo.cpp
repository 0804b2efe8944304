#include "search/text_memo.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "search/project_files.hpp"

namespace tessaly::search {
namespace {

constexpr size_t kMaxKeptBytes = 96u << 20;  // a series of ten long books, with room to spare

}  // namespace

std::shared_ptr<const std::string> TextMemo::text(int folder, const char* relpath,
                                                  const std::string& key) {
  struct stat info {};
  if (::fstatat(folder, relpath, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return nullptr;
  const core::FileStamp stamp = core::FileStamp::of(info);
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
