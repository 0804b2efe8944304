#pragma once
// A ZIP container built in memory with libzip, so that the finished bytes can be written with
// one atomic replacement.
#include <deque>
#include <string>
#include <string_view>

namespace tessaly::exports {

class ZipArchive {
 public:
  /// Adds a file; `stored` keeps it uncompressed (an EPUB's mimetype must be).
  void add(std::string_view name, std::string data, bool stored = false);
  /// The whole archive, files in the order they were added.
  std::string bytes() const;

 private:
  struct Entry {
    std::string name;
    std::string data;
    bool stored;
  };
  std::deque<Entry> entries_;
};

}  // namespace tessaly::exports
