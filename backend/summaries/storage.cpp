/*
 * Keeps summaries as Markdown files inside the project, one per chapter and one per scene, and
 * finds them again by scanning folders; there is no index or cache. Public functions turn a
 * chapter name into a checked path first, through chapter_stem and core::confine_in. Writers and
 * deleters then hold the project folder's lock while they change files, and readers take no lock.
 * Scene files carry their title in a YAML header, written by render_scene and taken apart by
 * parse_scene, and their number only in the file name.
 */
#include "summaries/storage.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <fmt/core.h>
#include <yaml-cpp/yaml.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/file_errors.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "documents/storage.hpp"

namespace tessaly::summaries {
namespace {

/// The chapter's file name without ".md", itself checked as a name (so "..md" names no parent).
std::string chapter_stem(const fs::path& root, std::string_view chapter_filename) {
  // Called for its checks alone; the result is dropped. It comes first because the next line cuts
  // three characters on the assumption that the name ends in ".md".
  documents::chapter_path(root, chapter_filename);
  std::string stem(chapter_filename.substr(0, chapter_filename.size() - 3));
  // "...md" would leave the stem "..", and its scene folder would then be summaries/ itself.
  if (stem == "." || stem == "..") throw core::bad_request("That chapter name is not allowed.");
  return stem;
}

// Zero must stay unused as a scene number, since index_of returns it for files that are not
// scenes.
void require_index(int index) {
  if (index < 1) throw core::bad_request("Scene numbers start at 1.");
}

// Pads to two digits without cutting longer numbers: 7 gives "07.md" and 123 gives "123.md".
// index_of depends on this exact format. The folder is turned back into a path relative to the
// project, by text alone, for confine_in to check along with the file name.
fs::path scene_file(const fs::path& root, std::string_view chapter_filename, int index) {
  require_index(index);
  const fs::path folder = scene_summary_dir(root, chapter_filename);
  return core::confine_in(root, folder.lexically_relative(root), fmt::format("{:02d}.md", index));
}

/// A chapter must exist before a summary is stored for it, so no summary is left without one.
void require_chapter(const fs::path& root, std::string_view chapter_filename) {
  std::error_code ec;
  if (!fs::is_regular_file(documents::chapter_path(root, chapter_filename), ec))
    throw core::not_found(fmt::format("Chapter not found: {}", chapter_filename));
}

// The title is double-quoted so that colons, quotes and line breaks in it are escaped and cannot
// end the header early. The blank line after the header is removed again by parse_scene.
std::string render_scene(const SceneSummary& scene) {
  YAML::Emitter yaml;
  yaml << YAML::BeginMap << YAML::Key << "title" << YAML::Value << YAML::DoubleQuoted << scene.title
       << YAML::EndMap;
  return fmt::format("---\n{}\n---\n\n{}", yaml.c_str(), scene.content);
}

// Text with no header, or one that is never closed, is taken whole as content with an empty title.
// For a header holding title: "Dawn", close is 17, the YAML is characters 4 to 16, and the content
// starts at 22 with the blank line's break.
SceneSummary parse_scene(int index, const std::string& text) {
  SceneSummary scene{index, "", text};
  if (!text.starts_with("---\n")) return scene;
  size_t close = text.find("\n---\n", 3);
  if (close == std::string::npos) return scene;
  // A header that YAML cannot read costs only the title; the content below it is still returned.
  try {
    YAML::Node header = YAML::Load(text.substr(4, close - 4));
    if (header.IsMap() && header["title"] && header["title"].IsScalar())
      scene.title = header["title"].as<std::string>();
  } catch (const YAML::Exception& error) {
    core::log_error("unreadable scene summary header: {}", error.what());
  }
  scene.content = text.substr(close + 5);
  // Removes just the one break render_scene added, so blank lines that open the content itself
  // survive.
  if (scene.content.starts_with("\n")) scene.content.erase(0, 1);
  return scene;
}

/// "07.md" → 7; anything not written by scene_file (such as "7.md" or "x.md") → 0.
int index_of(const std::string& name) {
  // Twelve characters leave at most nine digits, which fit an int, so std::stoi below cannot
  // overflow.
  if (!name.ends_with(".md") || name.size() <= 3 || name.size() > 12) return 0;
  std::string digits = name.substr(0, name.size() - 3);
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
    return 0;
  int index = std::stoi(digits);
  // Formatting the number again and comparing rejects "7.md" and "007.md", so two files in a
  // folder can never claim the same index.
  return fmt::format("{:02d}.md", index) == name ? index : 0;
}

}  // namespace

fs::path chapter_summary_path(const fs::path& root, std::string_view chapter_filename) {
  std::string stem = chapter_stem(root, chapter_filename);
  return core::confine_in(root, "summaries/chapters", stem + ".md");
}

fs::path scene_summary_dir(const fs::path& root, std::string_view chapter_filename) {
  std::string stem = chapter_stem(root, chapter_filename);
  return core::confine_in(root, "summaries/scenes", stem, core::Entry::kFolder);
}

std::optional<std::string> read_chapter_summary(const fs::path& root,
                                                std::string_view chapter_filename) {
  return core::read_file(chapter_summary_path(root, chapter_filename));
}

void write_chapter_summary(const fs::path& root, std::string_view chapter_filename,
                           std::string_view content) {
  fs::path path = chapter_summary_path(root, chapter_filename);
  // The lock is a named variable so that it lasts until the function returns. The chapter is
  // checked under it, which keeps delete_all_summaries from running between the check and the
  // write.
  auto lock = core::lock_folder(root);
  require_chapter(root, chapter_filename);
  core::write_file_atomic(path, content);
}

// Does not ask for the chapter to exist, so a summary whose chapter is gone can still be removed.
bool delete_chapter_summary(const fs::path& root, std::string_view chapter_filename) {
  fs::path path = chapter_summary_path(root, chapter_filename);
  auto lock = core::lock_folder(root);
  return core::remove_file(path);
}

std::optional<SceneSummary> read_scene_summary(const fs::path& root,
                                               std::string_view chapter_filename, int index) {
  auto text = core::read_file(scene_file(root, chapter_filename, index));
  if (!text) return std::nullopt;
  return parse_scene(index, *text);
}

void write_scene_summary(const fs::path& root, std::string_view chapter_filename,
                         const SceneSummary& scene) {
  fs::path path = scene_file(root, chapter_filename, scene.index);
  auto lock = core::lock_folder(root);
  require_chapter(root, chapter_filename);
  core::write_file_atomic(path, render_scene(scene));
}

bool delete_scene_summary(const fs::path& root, std::string_view chapter_filename, int index) {
  fs::path path = scene_file(root, chapter_filename, index);
  auto lock = core::lock_folder(root);
  return core::remove_file(path);
}

std::vector<SceneSummary> list_scene_summaries(const fs::path& root,
                                               std::string_view chapter_filename) {
  std::vector<SceneSummary> scenes;
  std::error_code ec;
  // A folder that cannot be opened, such as one not made yet, sets ec and gives an empty list. An
  // error on a single entry does not end the scan, because increment resets ec before the loop
  // condition reads it.
  for (fs::directory_iterator it(scene_summary_dir(root, chapter_filename), ec), end;
       !ec && it != end; it.increment(ec)) {
    // is_regular_file follows links, so links need their own test to be left out.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    int index = index_of(it->path().filename().string());
    if (index < 1) continue;
    try {
      // A file removed since it was listed yields no text and is simply left out.
      if (auto text = core::read_file(it->path())) scenes.push_back(parse_scene(index, *text));
    } catch (const core::ApiError& error) {
      core::log_error("skipping a scene summary: {}", error.detail());
    }
  }
  std::sort(scenes.begin(), scenes.end(),
            [](const auto& a, const auto& b) { return a.index < b.index; });
  return scenes;
}

// A summary has the same file name as its chapter, so the names found here serve directly as
// chapter names.
std::vector<std::string> chapters_with_summary(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(core::project_folder(root, "summaries/chapters"), ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && !it->is_symlink(ec) && name.ends_with(".md") &&
        name.size() > 3 && !name.starts_with("."))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), core::number_order_less);
  return names;
}

std::vector<std::string> chapters_with_scene_summaries(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(core::project_folder(root, "summaries/scenes"), ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!it->is_directory(ec) || it->is_symlink(ec) || name.starts_with(".")) continue;
    try {
      // The scenes are actually read, so an empty folder, or one holding only stray files, does
      // not count as having summaries.
      if (!list_scene_summaries(root, name + ".md").empty()) names.push_back(name + ".md");
    } catch (const core::ApiError& error) {
      // A folder no chapter could own (a stray name, a chapter name taken by a folder) is
      // passed over; the others are listed.
      core::log_error("skipping the scene summaries in {}: {}", name, error.detail());
    }
  }
  std::sort(names.begin(), names.end(), core::number_order_less);
  return names;
}

void delete_all_summaries(const fs::path& root, std::string_view chapter_filename) {
  auto lock = core::lock_folder(root);
  // Both paths are worked out before anything is removed, so a refused chapter name leaves all
  // files untouched.
  const fs::path summary = chapter_summary_path(root, chapter_filename);
  const fs::path scenes = scene_summary_dir(root, chapter_filename);
  core::remove_file(summary);
  // Never a recursive delete: the folder's own entries are unlinked (a link is removed, never
  // followed), then the folder itself if nothing else is left in it.
  std::error_code ec;
  for (fs::directory_iterator it(scenes, ec), end; !ec && it != end; it.increment(ec)) {
    // A real subfolder is kept, and then makes the rmdir below fail as not empty.
    if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
    core::remove_file(it->path());
  }
  // rmdir removes only an empty folder. ENOENT means the chapter never had scene summaries; POSIX
  // allows either ENOTEMPTY or EEXIST for a folder with entries left.
  if (::rmdir(scenes.c_str()) != 0 && errno != ENOENT) {
    if (errno == ENOTEMPTY || errno == EEXIST) {
      core::log_info("left {} in place: it holds folders of its own", scenes.string());
    } else {
      // By now the chapter summary and the scene files are already gone; only the folder remains.
      throw core::file_error(errno, scenes, core::FileAction::kRemove);
    }
  }
}

}  // namespace tessaly::summaries
