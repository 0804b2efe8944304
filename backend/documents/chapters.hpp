#pragma once
// Chapters: the Markdown files of a project's manuscript/ folder, in file-name order.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::documents {

namespace fs = std::filesystem;

struct ChapterEntry {
  std::string filename;  // inside manuscript/
  std::string title;
  std::string path;  // full path
};

/// The paths of every regular *.md file of `root`/manuscript, sorted by file name.
std::vector<fs::path> chapter_files(const fs::path& root);

/// The same files with their titles.
std::vector<ChapterEntry> list_chapters(const fs::path& root);

/// The stored text of a chapter (`filename` is confined to manuscript/; 400 bad name, 404 missing).
std::string read_chapter(const fs::path& root, std::string_view filename);

/// The file name of the chapter that an absolute `chapter_path` names; it must lie directly in
/// the project's manuscript folder (400 otherwise).
std::string chapter_filename_from_path(const fs::path& root, std::string_view chapter_path);

/// The first "# " heading of `content`, else a title made from the file name
/// ("03-the-long-night.md" reads "The long night").
std::string chapter_title(std::string_view content, std::string_view filename);

/// The title of a stored chapter (its heading, else one made from the file name; a missing
/// chapter gets the made-up title).
std::string stored_chapter_title(const fs::path& root, std::string_view filename);

/// Saves a chapter atomically, creating it when missing (400 bad name).
void write_chapter(const fs::path& root, std::string_view filename, std::string_view content);

/// Creates "NN-slug.md" with the next free two-digit prefix, starting "# " + title.
ChapterEntry create_chapter(const fs::path& root, std::string_view title);

/// Rewrites the first "# " heading (or adds one); returns the new title. 404 when missing.
std::string rename_chapter(const fs::path& root, std::string_view filename,
                           std::string_view new_title);

/// Removes what other domains keep for a chapter (its summaries) before the chapter goes.
using ChapterCleanup = std::function<void(const fs::path& root, std::string_view filename)>;

/// Deletes the chapter: what belongs to it first (`remove_dependents`), the chapter last, so a
/// failure midway leaves the chapter to delete again. 404 when missing.
void delete_chapter(const fs::path& root, std::string_view filename,
                    const ChapterCleanup& remove_dependents);

/// Notes live in notes/; the same rules as chapters.
std::string read_note(const fs::path& root, std::string_view filename);
void write_note(const fs::path& root, std::string_view filename, std::string_view content);

}  // namespace tessaly::documents
