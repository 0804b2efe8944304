/*
 * Writes chapters and notes to disk with a check against changes made elsewhere, and feeds the
 * history on both sides of the write. A save locks the project, reads the current file, compares
 * it with the version the caller started from, keeps the old text, writes the new one and then
 * records it. A version is computed from the text alone, so equal texts have equal versions.
 */
#include "documents/document_saves.hpp"

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/paths.hpp"
#include "documents/storage.hpp"
#include "documents/versions.hpp"

namespace tessaly::documents {

fs::path document_path(const fs::path& root, DocKind kind, std::string_view filename) {
  return kind == DocKind::kChapter ? chapter_path(root, filename) : note_path(root, filename);
}

std::optional<DiskText> read_document(const fs::path& root, DocKind kind,
                                      std::string_view filename) {
  auto content = core::read_file(document_path(root, kind, filename));
  if (!content) return std::nullopt;
  std::string version = content_version(*content);
  return DiskText{std::move(*content), std::move(version)};
}

std::string save_document(const fs::path& root, DocKind kind, std::string_view filename,
                          std::string_view content,
                          const std::optional<std::string>& base_version,
                          std::string* replaced) {
  const fs::path path = document_path(root, kind, filename);
  // Taken before the file is read, so no other holder of this lock can change it between the check
  // and the write.
  auto lock = core::lock_folder(root);
  const auto current = read_document(root, kind, filename);
  const char* what = kind == DocKind::kChapter ? "chapter" : "note";
  // A failed check throws here, before the history or the file has been touched.
  require_base_version(
      current ? std::optional<std::string>(current->content) : std::nullopt, base_version,
      fmt::format("The {} {} was changed on disk since you opened it. Nothing was saved; reload "
                  "it or save your text over it.",
                  what, filename),
      fmt::format("The {} {} is no longer on disk. Nothing was saved.", what, filename));
  std::string version = content_version(content);
  // This matters when another program edited the file: its text is in no history yet and would be
  // lost with the write. A version that is already the newest entry is not added twice.
  if (current && current->version != version)
    keep_replaced_version(root, kind, filename, path, current->content, current->version);
  core::write_file_atomic(path, content);
  // Recorded only after the write succeeded, so the history does not list a save that never
  // reached the disk.
  keep_saved_version(root, kind, filename, content, version);
  if (replaced) *replaced = current ? current->content : std::string();
  return version;
}

void save_project_file(const fs::path& root, std::string_view relpath, std::string_view content) {
  const size_t slash = relpath.find('/');
  const std::string_view folder = relpath.substr(0, slash);
  const std::string_view name = slash == std::string_view::npos ? "" : relpath.substr(slash + 1);
  // "manuscript/2-a.md" is a chapter, but "manuscript/old/2-a.md" has another slash in its name
  // and is written as an ordinary file. A path without a slash has an empty name and is never a
  // document.
  const bool document = name.ends_with(".md") && name.find('/') == std::string_view::npos &&
                        (folder == "manuscript" || folder == "notes");
  if (document) {
    save_document(root, folder == "manuscript" ? DocKind::kChapter : DocKind::kNote, name, content);
  } else {
    core::write_file_atomic(core::confine_relative(root, relpath), content);
  }
}

}  // namespace tessaly::documents
