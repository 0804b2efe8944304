#pragma once
// Small shared pieces of the projects domain: file names, the clock, accepted values.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tessaly::projects {

namespace fs = std::filesystem;

/// <project>/project.json; 400 when a link or anything but a plain file is in its place.
fs::path meta_file(const fs::path& root);

/// True when `folder` holds a plain project.json (never one reached through a link).
bool holds_project(const fs::path& folder);

/// The current time as ISO 8601 UTC with milliseconds ("2025-03-01T09:30:00.123Z").
std::string now_iso();

/// 400 naming the field unless `value` is one of `allowed`.
void require_one_of(std::string_view field, std::string_view value,
                    std::initializer_list<std::string_view> allowed);

/// A title as the author typed it, trimmed; 400 when blank.
std::string require_title(std::string_view title, std::string_view what);

/// Builds a new folder out of sight (a hidden staging folder inside `parent`), then moves it in
/// place as `parent`/`name` (or "name 2"…), so nobody sees a half-made project or series.
/// Creates `parent` when missing. Returns the final folder.
fs::path create_folder_atomically(const fs::path& parent, std::string_view name,
                                  const std::function<void(const fs::path&)>& fill);

}  // namespace tessaly::projects
