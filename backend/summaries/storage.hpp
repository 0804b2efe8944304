#pragma once
// Chapter and scene summaries, stored beside the manuscript:
//   summaries/chapters/<chapter-stem>.md
//   summaries/scenes/<chapter-stem>/<NN>.md   (YAML front matter holds the scene's title)
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::summaries {

namespace fs = std::filesystem;

/// summaries/chapters/<stem>.md and summaries/scenes/<stem>/ of a chapter file name, checked
/// like every path inside a project (core::confine_in).
fs::path chapter_summary_path(const fs::path& root, std::string_view chapter_filename);
fs::path scene_summary_dir(const fs::path& root, std::string_view chapter_filename);

std::optional<std::string> read_chapter_summary(const fs::path& root,
                                                std::string_view chapter_filename);
void write_chapter_summary(const fs::path& root, std::string_view chapter_filename,
                           std::string_view content);
/// False when there was none.
bool delete_chapter_summary(const fs::path& root, std::string_view chapter_filename);

struct SceneSummary {
  int index = 0;
  std::string title;
  std::string content;
};

std::optional<SceneSummary> read_scene_summary(const fs::path& root,
                                               std::string_view chapter_filename, int index);
void write_scene_summary(const fs::path& root, std::string_view chapter_filename,
                         const SceneSummary& scene);
/// False when there was none.
bool delete_scene_summary(const fs::path& root, std::string_view chapter_filename, int index);
/// The chapter's scene summaries (titles and contents), sorted by index.
std::vector<SceneSummary> list_scene_summaries(const fs::path& root,
                                               std::string_view chapter_filename);

/// Chapter file names that have a chapter summary, and those that have scene summaries, sorted.
std::vector<std::string> chapters_with_summary(const fs::path& root);
std::vector<std::string> chapters_with_scene_summaries(const fs::path& root);

/// Removes every summary of a chapter (used when the chapter is deleted).
void delete_all_summaries(const fs::path& root, std::string_view chapter_filename);

}  // namespace tessaly::summaries
