#include "documents/storage.hpp"

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/paths.hpp"

namespace tessaly::documents {
namespace {

fs::path markdown_in(const fs::path& folder, std::string_view filename, std::string_view what) {
  fs::path path = core::confine_file_name(folder, filename);
  if (!filename.ends_with(".md") || filename.size() <= 3)
    throw core::bad_request(fmt::format("A {} must be a Markdown file ending in .md.", what));
  return path;
}

/// The chapter's file name without ".md", itself confined (so "..md" cannot name a parent).
std::string chapter_stem(const fs::path& root, std::string_view chapter_filename) {
  markdown_in(manuscript_dir(root), chapter_filename, "chapter");
  std::string stem(chapter_filename.substr(0, chapter_filename.size() - 3));
  if (stem == "." || stem == "..") throw core::bad_request("That chapter name is not allowed.");
  return stem;
}

}  // namespace

fs::path manuscript_dir(const fs::path& root) { return root / "manuscript"; }
fs::path notes_dir(const fs::path& root) { return root / "notes"; }

fs::path chapter_path(const fs::path& root, std::string_view filename) {
  return markdown_in(manuscript_dir(root), filename, "chapter");
}

fs::path note_path(const fs::path& root, std::string_view filename) {
  return markdown_in(notes_dir(root), filename, "note");
}

fs::path chapter_summary_path(const fs::path& root, std::string_view chapter_filename) {
  std::string stem = chapter_stem(root, chapter_filename);
  return core::confine_file_name(root / "summaries" / "chapters", stem + ".md");
}

fs::path scene_summary_dir(const fs::path& root, std::string_view chapter_filename) {
  std::string stem = chapter_stem(root, chapter_filename);
  return core::confine_file_name(root / "summaries" / "scenes", stem);
}

}  // namespace tessaly::documents
