#pragma once
// The texts of the files a search read, kept while each file stays the same (inode, size,
// modification and status-change times): a search typed letter by letter, or run again after a
// save, reads only the files changed since the last one.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/file_memo.hpp"

namespace tessaly::search {

class TextMemo {
 public:
  explicit TextMemo(size_t max_bytes) : max_bytes_(max_bytes) {}

  /// The text of `relpath` below the open folder `folder`, kept under `key` (the file's full
  /// path); null when it is not a plain file (links are never followed) or not text.
  std::shared_ptr<const std::string> text(int folder, const char* relpath, const std::string& key);

 private:
  struct Kept {
    core::FileStamp stamp;
    std::shared_ptr<const std::string> text;
  };

  const size_t max_bytes_;
  std::mutex mutex_;
  std::unordered_map<std::string, Kept> kept_;
  size_t bytes_ = 0;  // of the texts kept
};

/// The memo every search of this process shares.
TextMemo& searched_texts();

}  // namespace tessaly::search
