#pragma once
// What the project home and the project settings dialog ask of the backend, as plain functions.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "projects/project_meta.hpp"

namespace tessaly::projects {

struct NewProject {
  std::string title;
  std::string description;
  std::string story_type = "novel";
};

/// Creates a project folder named after the title under `parent` (made unique), with its
/// manuscript, notes, summaries, profiles and working folders. `base` carries inherited settings
/// (content mode, genre, tone, series link). Records it as recently opened; returns its record.
nlohmann::json create_project(const fs::path& parent, const NewProject& request,
                              ProjectMeta base = {});

/// A new book inside a series folder; it inherits the series' content mode, genre and tone.
nlohmann::json create_in_series(const fs::path& series_folder, const NewProject& request);

/// Opens a project: removes temporary files an interrupted save left behind, records it as
/// recently opened and returns its record.
nlohmann::json open_project(const fs::path& root);

/// What a folder the author picked is: `project`, `series` (with its books) or `other`.
nlohmann::json inspect_folder(const fs::path& folder);

/// The record plus `genre`, `tone`, `cost_tier`.
nlohmann::json project_settings(const fs::path& root);

/// Applies the members present in `patch` (checked first; nothing changes on bad input). A blank
/// title keeps the current one; `default_model` null or "" clears it. Returns the new settings.
nlohmann::json update_project_settings(const fs::path& root, const nlohmann::json& patch);

/// The outline scaffold of a template ("novel" or "short_story"; 400 for anything else).
std::string outline_template_text(std::string_view template_type);

/// Records the template the project's outline was last made from.
void record_outline_template(const fs::path& root, std::string_view template_type);

}  // namespace tessaly::projects
