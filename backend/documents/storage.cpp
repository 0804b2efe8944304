/*
 * Resolves a project's manuscript and notes folders and the Markdown files in them; both file
 * lookups go through markdown_in(), so chapters and notes obey the same name rules.
 */
#include "documents/storage.hpp"

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/paths.hpp"

namespace tessaly::documents {
namespace {

fs::path markdown_in(const fs::path& root, const fs::path& folder, std::string_view filename,
                     std::string_view what) {
  fs::path path = core::confine_in(root, folder, filename);
  // The length test refuses a bare ".md", which has the right ending but no name before it.
  if (!filename.ends_with(".md") || filename.size() <= 3)
    throw core::bad_request(fmt::format("A {} must be a Markdown file ending in .md.", what));
  return path;
}

}  // namespace

fs::path manuscript_dir(const fs::path& root) { return core::project_folder(root, "manuscript"); }
fs::path notes_dir(const fs::path& root) { return core::project_folder(root, "notes"); }

fs::path chapter_path(const fs::path& root, std::string_view filename) {
  return markdown_in(root, "manuscript", filename, "chapter");
}

fs::path note_path(const fs::path& root, std::string_view filename) {
  return markdown_in(root, "notes", filename, "note");
}

}  // namespace tessaly::documents
