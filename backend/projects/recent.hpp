#pragma once
// The recent-projects list (recent.json in the application data folder), newest first.
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "projects/project_meta.hpp"

namespace tessaly::projects {

/// Puts the project at the top of the list with the current time as `last_opened`.
void record_opened(const fs::path& root, const ProjectMeta& meta);

/// Every entry, newest first: `project_id`, `title`, `root_path`, `story_type`, `series_name`,
/// `last_opened`, and `exists` (checked now). Titles are refreshed from projects still on disk.
nlohmann::json recent_entries();

/// Drops every entry with this id; an id that is not on the list is already forgotten.
void forget_recent(std::string_view project_id);

}  // namespace tessaly::projects
