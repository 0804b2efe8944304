/*
 * Loads the chapters' text from disk in the order they are listed, skipping a chapter whose file
 * gives no content.
 */
#include "documents/manuscript.hpp"

#include "core/atomic_file.hpp"
#include "documents/chapters.hpp"

namespace tessaly::documents {

std::vector<ManuscriptChapter> read_manuscript(const std::filesystem::path& root) {
  std::vector<ManuscriptChapter> chapters;
  for (auto& entry : list_chapters(root)) {
    auto content = core::read_file(entry.path);
    if (!content) continue;
    chapters.push_back({std::move(entry.filename), std::move(entry.title), std::move(*content)});
  }
  return chapters;
}

}  // namespace tessaly::documents
