#pragma once
// A project's metadata (project.json) and how the service finds a project folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/prompt.hpp"

namespace tessaly::projects {

namespace fs = std::filesystem;

struct ProjectMeta {
  std::string id;  // UUID
  std::string title;
  std::string description;
  std::string story_type = "novel";
  std::string content_mode_default = "general";
  std::optional<std::string> default_model;
  std::string outline_template = "novel";
  std::string genre;
  std::string tone;
  std::string cost_tier = "standard";
  /// Spelling and export language, such as "en_US"; the system's when project.json names none.
  std::string language;
  std::optional<std::string> series_id;
  std::optional<std::string> series_path;
  std::string created_at;  // ISO 8601, UTC
  // The author's details for this book; unset ones come from Settings.
  std::optional<std::string> author_name;
  std::optional<std::string> pen_name;
  std::optional<std::string> author_contact;
  std::optional<std::string> cover_image;  // a file name in the project folder
  /// Spend per calendar month on this book after which each paid call asks first.
  std::optional<double> ai_monthly_budget_usd;
};

/// The canonical root of the project named by `folder_path` (an absolute path sent by the
/// interface). 404 when the folder or its project.json is missing, 400 for a bad path.
fs::path require_project(std::string_view folder_path);

ProjectMeta read_meta(const fs::path& root);
void write_meta(const fs::path& root, const ProjectMeta& meta);

/// The `ProjectRecord` the interface reads (root_path, title, description, content_mode_default,
/// default_model, outline_template, series_id, series_path, plus the other members).
nlohmann::json to_record(const fs::path& root, const ProjectMeta& meta);

/// What the story is, as AI system prompts describe it (title, form, genre, tone, premise).
ai::StoryContext story_context(const ProjectMeta& meta);

}  // namespace tessaly::projects
