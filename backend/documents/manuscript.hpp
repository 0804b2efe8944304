#pragma once
// The whole manuscript in reading order, for reader mode.
#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::documents {

struct ManuscriptChapter {
  std::string filename;
  std::string title;
  std::string content;
};

/// Every chapter (as list_chapters lists them) with its text; a chapter that vanished while
/// being read is left out.
std::vector<ManuscriptChapter> read_manuscript(const std::filesystem::path& root);

}  // namespace tessaly::documents
