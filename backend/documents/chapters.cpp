/*
 * Lists, reads, creates, renames and deletes the Markdown files of a project's manuscript folder,
 * and reads and writes its notes. Titles are not stored apart from the text: they come from the
 * first heading, or from the file name when there is none. Changes to existing text go through
 * save_document, which keeps the replaced version, while a new chapter is written directly.
 * Creating, renaming and deleting hold the project's folder lock from their first look at the disk
 * to their last change, so what they decided on still holds when they write.
 */
#include "documents/chapters.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/file_memo.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "documents/document_saves.hpp"
#include "documents/storage.hpp"
#include "documents/text_lines.hpp"

namespace tessaly::documents {
namespace {

// Walks the lines until one yields heading text. The callback returns false once a title is found,
// which ends the walk; a heading with no text is passed over.
std::optional<std::string> first_h1(std::string_view content) {
  std::optional<std::string> found;
  detail::for_each_line(content, true, [&](std::string_view line, size_t) {
    std::string text = detail::h1_text(line);
    if (!text.empty()) found = std::move(text);
    return !found;
  });
  return found;
}

/// The title of a chapter on disk. Most headings sit on the first line, so a short prefix is read
/// first and the whole file only when the prefix holds no heading.
std::string read_title(const fs::path& path, const std::string& filename) {
  constexpr size_t kPrefix = 8192;
  std::ifstream in(path, std::ios::binary);
  std::string prefix(kPrefix, '\0');
  in.read(prefix.data(), kPrefix);
  prefix.resize(static_cast<size_t>(in.gcount()));
  // A short read means the whole file is already in hand. A file that cannot be opened also ends
  // up here with empty text and gets its title from the file name.
  if (prefix.size() < kPrefix) return chapter_title(prefix, filename);
  size_t last_newline = prefix.rfind('\n');
  if (last_newline != std::string::npos) {
    // The prefix may end in the middle of a line, so only its complete lines are searched.
    // Otherwise a heading that crosses the 8192-byte mark would give a shortened title.
    if (auto title = first_h1(std::string_view(prefix).substr(0, last_newline + 1))) return *title;
  }
  auto whole = core::read_file(path);
  // If the file has vanished since the first read, the empty text leads to the title made from the
  // file name.
  return chapter_title(whole.value_or(""), filename);
}

/// The same, read again only once the file changed: the navigator of a book of hundreds of
/// chapters lists every title on each open and after each save.
std::string title_of_file(const fs::path& path, const std::string& filename) {
  // One memo serves the whole process and is looked up by path, so chapters of the same name in
  // two projects do not share a title.
  static core::FileMemo<std::string> titles;
  return titles.get(path, [&](const fs::path& file) { return read_title(file, filename); });
}

/// Keeps a title on one line: line breaks and tabs become blanks.
std::string one_line(std::string_view title) {
  std::string out;
  for (char c : detail::trim(title)) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  return out;
}

int number_prefix(std::string_view filename) {
  size_t digits = 0;
  while (digits < filename.size() && std::isdigit(static_cast<unsigned char>(filename[digits])))
    ++digits;
  // Six digits is the limit so that std::stoi cannot overflow. Names with a longer number, or with
  // none, give -1 and have no influence on the next chapter number.
  if (digits == 0 || digits > 6) return -1;
  return std::stoi(std::string(filename.substr(0, digits)));
}

}  // namespace

std::string chapter_title(std::string_view content, std::string_view filename) {
  if (auto title = first_h1(content)) return *title;
  std::string_view stem = filename;
  if (stem.ends_with(".md")) stem.remove_suffix(3);
  size_t digits = 0;
  while (digits < stem.size() && std::isdigit(static_cast<unsigned char>(stem[digits]))) ++digits;
  // The number is dropped only when a separator and thus a name part follows: "12_old-harbour.md"
  // becomes "Old harbour", while "1984.md" stays "1984" and "2nd-draft.md" becomes "2nd draft".
  if (digits > 0 && digits < stem.size() && (stem[digits] == '-' || stem[digits] == '_'))
    stem.remove_prefix(digits + 1);
  std::string title;
  for (char c : stem) title += (c == '-' || c == '_') ? ' ' : c;
  title = std::string(detail::trim(title));
  // A name such as "03-.md" has nothing left after its number, so the complete file name serves as
  // the title.
  if (title.empty()) return std::string(filename);
  title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  return title;
}

std::vector<fs::path> chapter_files(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(manuscript_dir(root), ec), end; !ec && it != end;
       it.increment(ec)) {
    // Symlinks are left out: a chapter is a file the project holds itself.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    std::string name = it->path().filename().string();
    // The length test leaves out a file named just ".md", which has no name of its own.
    if (name.ends_with(".md") && name.size() > 3) files.push_back(it->path());
  }
  // Directory order is arbitrary. Sorting by leading number puts "2-b.md" before "10-a.md", which
  // a plain text sort would not.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return core::number_order_less(a.filename().string(), b.filename().string());
  });
  return files;
}

std::vector<ChapterEntry> list_chapters(const fs::path& root) {
  std::vector<ChapterEntry> chapters;
  for (const auto& path : chapter_files(root)) {
    std::string name = path.filename().string();
    std::string title = title_of_file(path, name);
    chapters.push_back({std::move(name), std::move(title), path.string()});
  }
  return chapters;
}

std::string stored_chapter_title(const fs::path& root, std::string_view filename) {
  fs::path path = chapter_path(root, filename);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return chapter_title("", filename);
  return title_of_file(path, std::string(filename));
}

std::string read_chapter(const fs::path& root, std::string_view filename) {
  auto content = core::read_file(chapter_path(root, filename));
  if (!content) throw core::not_found(fmt::format("Chapter not found: {}", filename));
  return *content;
}

void write_chapter(const fs::path& root, std::string_view filename, std::string_view content) {
  // No base version is passed, so this overwrites whatever is on disk; the text it replaces goes
  // into the history.
  save_document(root, DocKind::kChapter, filename, content);
}

ChapterEntry create_chapter(const fs::path& root, std::string_view title) {
  std::string clean = one_line(title);
  if (clean.empty()) throw core::bad_request("A chapter title is required.");
  // The lock covers the search for a number and the write, so two chapters created at once cannot
  // settle on the same file name.
  auto lock = core::lock_folder(root);
  // Starting at 0 makes the first chapter 01, since unnumbered files report -1. Gaps are not
  // filled: after 01, 02 and 05 comes 06.
  int highest = 0;
  for (const auto& entry : list_chapters(root))
    highest = std::max(highest, number_prefix(entry.filename));
  const std::string slug = core::slugify(clean, "chapter");
  fs::path folder = manuscript_dir(root);
  std::string filename;
  std::error_code ec;
  // The name can still be taken by something the chapter list leaves out, such as a folder with
  // that name, so the number goes up until the name is free.
  for (int number = highest + 1;; ++number) {
    filename = fmt::format("{:02d}-{}.md", number, slug);
    if (!fs::exists(folder / filename, ec)) break;
  }
  fs::path path = chapter_path(root, filename);
  core::write_file_atomic(path, "# " + clean + "\n\n");
  return {filename, clean, path.string()};
}

std::string rename_chapter(const fs::path& root, std::string_view filename,
                           std::string_view new_title) {
  std::string clean = one_line(new_title);
  if (clean.empty()) throw core::bad_request("A chapter title is required.");
  // Held from the read to the save, so that an edit made in between is not overwritten.
  // save_document locks the same root again, so this depends on lock_folder allowing nested use
  // within one thread.
  auto lock = core::lock_folder(root);
  std::string content = read_chapter(root, filename);
  std::optional<size_t> heading_at;
  size_t heading_length = 0;
  detail::for_each_line(content, true, [&](std::string_view line, size_t offset) {
    if (detail::h1_text(line).empty()) return true;
    // Only the position is noted here. Editing the content inside the walk would invalidate the
    // line views it hands out.
    heading_at = offset;
    heading_length = line.size();
    return false;
  });
  const std::string heading = "# " + clean;
  if (heading_at) {
    // Just the bytes of the heading line are exchanged; the text before and after it stays as it
    // was.
    content.replace(*heading_at, heading_length, heading);
  } else {
    content.insert(0, heading + "\n\n");
  }
  save_document(root, DocKind::kChapter, filename, content);
  return clean;
}

void delete_chapter(const fs::path& root, std::string_view filename,
                    const ChapterCleanup& remove_dependents) {
  fs::path path = chapter_path(root, filename);
  auto lock = core::lock_folder(root);
  std::error_code ec;
  // symlink_status does not follow links, so a symlink counts as missing here, just as
  // chapter_files leaves it out of the list.
  if (!fs::is_regular_file(fs::symlink_status(path, ec)))
    throw core::not_found(fmt::format("Chapter not found: {}", filename));
  // What belongs to the chapter goes first and the chapter last: a failure midway leaves the
  // chapter in place to delete again, never what belonged to it without it.
  if (remove_dependents) remove_dependents(root, filename);
  // The text has to reach the history while the file still exists. keep_deleted_document logs its
  // own failures instead of throwing them, so a history problem does not stop the deletion.
  if (auto last = read_document(root, DocKind::kChapter, filename))
    keep_deleted_document(root, DocKind::kChapter, filename, path, last->content, last->version);
  core::remove_file(path);
}

std::string read_note(const fs::path& root, std::string_view filename) {
  auto content = core::read_file(note_path(root, filename));
  if (!content) throw core::not_found(fmt::format("Note not found: {}", filename));
  return *content;
}

void write_note(const fs::path& root, std::string_view filename, std::string_view content) {
  save_document(root, DocKind::kNote, filename, content);
}

std::string chapter_filename_from_path(const fs::path& root, std::string_view absolute_path) {
  std::string name = core::name_in(root, "manuscript", absolute_path);
  // The result is dropped on purpose: the call is made for the exception that chapter_path throws
  // on a bad name.
  chapter_path(root, name);  // a Markdown file name
  return name;
}

}  // namespace tessaly::documents
