/*
 * Writes a book to disk in one of two ways. The full export checks a chosen destination, gathers
 * the chapters into a Book, has the builder for the format turn it into bytes, and writes these in
 * one atomic step to the chosen path or to exports/. The snapshot gathers the same Book but fills
 * a staging folder with separate files, laid out like the project, through copy_if_present and
 * copy_tree. Both return the path written and a message for the author.
 */
#include "export/exporter.hpp"

#include <ctime>
#include <fstream>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/error.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "documents/storage.hpp"
#include "summaries/storage.hpp"
#include "export/combined_text.hpp"
#include "export/docx_package.hpp"
#include "export/epub_package.hpp"
#include "export/extras.hpp"
#include "export/pdf_document.hpp"
#include "projects/project_files.hpp"

namespace tessaly::exports {
namespace {

std::string chapters_phrase(size_t count) { return fmt::format("{} chapter{}", count, count == 1 ? "" : "s"); }

/// Copies the regular files under `from` into `to`. Hidden files and symlinks (which may point
/// anywhere on the disk) are left out, and so is `from` itself when it is a symlink.
void copy_tree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::is_symlink(from, ec)) return;
  // A missing or unreadable folder sets `ec` and ends the loop, so an absent source copies nothing
  // and raises no error here.
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.starts_with('.') || it->is_symlink(ec)) {
      // Skipping a hidden folder's own entry is not enough: the iterator would still descend into
      // it and copy the visible files inside.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    // The path relative to `from` is kept, so "a/b.md" under `from` becomes "a/b.md" under `to`.
    core::write_file_atomic(to / fs::relative(it->path(), from), core::read_file(it->path()).value_or(""));
  }
}

void copy_if_present(const fs::path& from, const fs::path& to) {
  if (auto text = core::read_file(from)) core::write_file_atomic(to, *text);
}

// The folder name for a snapshot taken now, in local time and to the second. Hyphens replace the
// colons of the time, which some file systems refuse in names. The result has 28 characters, well
// within the buffer.
std::string snapshot_name() {
  std::time_t seconds = std::chrono::system_clock::to_time_t(core::now());
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[40];
  std::strftime(text, sizeof text, "snapshot-%Y-%m-%d_%H-%M-%S", &local);
  return text;
}

/// True when the file at `path` is already a file of the format: a ZIP package for DOCX and EPUB,
/// a PDF for PDF. Text files cannot be told apart from the author's other notes.
bool holds_format(const fs::path& path, Format format) {
  std::string head(5, '\0');
  std::ifstream in(path, std::ios::binary);
  // A file shorter than five bytes makes the read fail, so the buffer is cut to what arrived. A
  // file that cannot be opened leaves it empty, which matches no signature.
  head.resize(in.read(head.data(), 5) ? 5 : static_cast<size_t>(in.gcount()));
  if (format == Format::docx || format == Format::epub) return head.starts_with("PK\x03\x04");
  if (format == Format::pdf) return head == "%PDF-";
  // Markdown and plain text end here, so chosen_destination refuses any existing file for these
  // two formats.
  return false;
}

/// The file the author chose in the save dialog, checked before anything is built. Only a file of
/// the export's own kind may be replaced (the save dialog asked the author first), so no other
/// file anywhere on the disk can be overwritten through this request.
fs::path chosen_destination(std::string_view path, Format format) {
  // System calls end a path at the first NUL, so the file opened would differ from the name
  // checked here.
  if (path.find('\0') != std::string_view::npos) throw core::bad_request("Paths may not contain NUL.");
  fs::path file = core::expand_home(path);
  if (!file.is_absolute() || !file.has_filename())
    throw core::bad_request("The export's destination must be a full path to a file.");
  // The extension is settled before the disk is looked at, so the checks below see the final name.
  // For PDF, "Novel" becomes "Novel.pdf", "Novel.PDF" stays, and "draft.2" becomes "draft.2.pdf".
  // A bare ".pdf" counts as a name without extension and becomes ".pdf.pdf".
  std::string suffix = std::string(".") + extension(format);
  std::string name = file.filename().string();
  if (name.size() <= suffix.size() ||
      !core::equal_ignoring_case(std::string_view(name).substr(name.size() - suffix.size()), suffix))
    file += suffix;
  std::error_code ec;
  if (!fs::is_directory(file.parent_path(), ec))
    throw core::not_found("The folder to export into does not exist: " + file.parent_path().string());
  // symlink_status does not follow a link, so a symlink fails the regular-file test even when it
  // points to a plain file.
  auto status = fs::symlink_status(file, ec);
  if (!fs::exists(status)) return file;
  if (!fs::is_regular_file(status))
    throw core::bad_request("The export's destination is not a plain file: " + file.string());
  if (!holds_format(file, format))
    throw core::conflict(fmt::format("{} exists and is not a .{} file Tessaly can replace; choose another name.",
                                     file.string(), extension(format)));
  return file;
}

}  // namespace

ExportResult export_full_manuscript(const fs::path& root, const ExportRequest& request, const Author& author) {
  // Checked first, so a bad destination fails before any chapter is read or laid out.
  fs::path chosen = request.destination.empty() ? fs::path() : chosen_destination(request.destination, request.format);
  Book book = gather_book(root, request.chapter_filenames, author);
  std::string bytes;
  switch (request.format) {
    case Format::markdown:
      bytes = combined_markdown(book, extras_markdown(root, book, request.extras));
      break;
    case Format::txt:
      bytes = combined_text(book, extras_markdown(root, book, request.extras));
      break;
    case Format::docx:
      bytes = docx_bytes(book, request.docx_style);
      break;
    case Format::pdf:
      bytes = pdf_bytes(book, request.pdf_trim);
      break;
    case Format::epub:
      bytes = epub_bytes(book);
      break;
  }
  if (!chosen.empty()) {
    core::write_file_atomic(chosen, bytes);
    return {"full-manuscript", chosen.string(),
            fmt::format("Exported {} to {}.", chapters_phrase(book.chapters.size()), chosen.string())};
  }
  // The name comes from the title and the format, so exporting again under the same title replaces
  // the earlier file, while a new title leaves the old file in place.
  std::string filename = core::safe_folder_name(book.title, "Manuscript") + "." + extension(request.format);
  fs::path target = core::confine_in(root, "exports", filename);
  core::write_file_atomic(target, bytes);
  return {"full-manuscript", target.string(),
          fmt::format("Exported {} to exports/{}.", chapters_phrase(book.chapters.size()), filename)};
}

ExportResult export_snapshot(const fs::path& root, const ExportRequest& request) {
  Book book = gather_book(root, request.chapter_filenames);
  const Extras& extras = request.extras;
  // All copies go into `staging`, which create_folder_atomically provides, so every target below
  // must be built from `staging` and every source from `root`.
  fs::path folder = projects::create_folder_atomically(core::project_folder(root, "exports"), snapshot_name(), [&](const fs::path& staging) {
    copy_if_present(projects::meta_file(root), core::confine_in(staging, "", "project.json"));
    for (const auto& chapter : book.chapters) {
      // The chapter text comes from the gathered Book, not from a second read of the file.
      core::write_file_atomic(core::confine_in(staging, "manuscript", chapter.filename), chapter.markdown);
      if (extras.chapter_summaries)
        copy_if_present(summaries::chapter_summary_path(root, chapter.filename),
                  staging / fs::relative(summaries::chapter_summary_path(root, chapter.filename), root));
      // Summary paths are taken relative to the project and joined to the staging folder, so they
      // sit in the snapshot where they sit in the project.
      if (extras.scene_summaries) {
        fs::path scenes = summaries::scene_summary_dir(root, chapter.filename);
        copy_tree(scenes, staging / fs::relative(scenes, root));
      }
    }
    if (extras.notes) copy_tree(documents::notes_dir(root), documents::notes_dir(staging));
    if (extras.profiles) copy_tree(core::project_folder(root, "profiles"), core::project_folder(staging, "profiles"));
  });
  // Taken from the folder that was really created, whose name can differ from snapshot_name() when
  // that one was in use.
  std::string name = folder.filename().string();
  return {"snapshot", folder.string(),
          fmt::format("Snapshot saved: {} and project.json in exports/{}/.", chapters_phrase(book.chapters.size()), name)};
}

}  // namespace tessaly::exports
