#pragma once
// Dividing a chapter into scenes at its scene-break lines. Deterministic; no AI involved.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::documents {

struct Scene {
  int index = 0;  // from 1
  std::string title;
  std::string text;
};

struct SceneSplit {
  int hr_count = 0;  // scene-break lines found
  std::vector<Scene> scenes;
};

/// True for a scene-break line: three or more "-" or "*" alone on the line (blanks around allowed;
/// "- - -" is a list-style rule and not a break).
bool is_scene_break(std::string_view line);

/// Splits at scene breaks outside fenced code blocks. The chapter's own "# " title line is not
/// part of any scene. Scenes that hold nothing but blanks (a break at the very start or end, two
/// breaks in a row) are left out, so numbering follows the scenes the author sees.
/// A scene's title is its first heading, else its opening words.
SceneSplit split_scenes(std::string_view chapter);

/// Splits the stored chapter named by an absolute `chapter_path`, which must lie directly inside
/// the project's manuscript/ folder (400 otherwise, 404 when missing).
SceneSplit split_stored_chapter(const std::filesystem::path& root, std::string_view chapter_path);

}  // namespace tessaly::documents
