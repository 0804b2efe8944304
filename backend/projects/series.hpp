#pragma once
// A series: a folder holding series.json, its own profiles, and one sub-folder per book.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tessaly::projects {

namespace fs = std::filesystem;

struct SeriesMeta {
  std::string id;
  std::string name;
  std::string genre;
  std::string tone;
  std::string content_mode = "general";
  std::string created_at;
};

/// The series described by `folder`/series.json, or nullopt when there is none (or it is
/// unreadable).
std::optional<SeriesMeta> read_series_if_any(const fs::path& folder);

/// The canonical series folder named by `series_path` (404 when it holds no series).
fs::path require_series(std::string_view series_path);

/// Creates a new series folder under `parent` named after `meta.name`; fills id and created_at.
fs::path create_series(const fs::path& parent, SeriesMeta& meta);

/// The books of a series: every sub-folder holding a project, by folder name
/// (`project_id`, `title`, `folder_name`, `root_path`).
nlohmann::json list_books(const fs::path& series_folder);

}  // namespace tessaly::projects
