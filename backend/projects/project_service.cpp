/*
 * Carries out the project operations: creating, opening, inspecting and changing settings.
 * Creation completes a ProjectMeta, lays the folder out in staging and returns the record for the
 * final root; a book in a series takes the same path with a base prefilled from the series.
 * Changes to an existing project take its folder lock, read project.json, alter the struct and
 * write it back, so two of them can't overwrite each other's fields. Input is checked before the
 * lock is taken.
 */
#include "projects/project_service.hpp"

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/ids.hpp"
#include "core/json_fields.hpp"
#include "core/paths.hpp"
#include "core/system_language.hpp"
#include "core/text.hpp"
#include "projects/project_files.hpp"
#include "projects/recent.hpp"
#include "projects/scaffolds.hpp"
#include "projects/series.hpp"

namespace tessaly::projects {
namespace {

using nlohmann::json;

/// How deep under a project's root temporary files are looked for (summaries/scenes/<chapter>/).
constexpr int kSweepDepth = 3;

// Runs on the staging folder, so the folder passed in is not the project's final place and must
// not be stored in any file written here.
void lay_out_project(const fs::path& folder, const ProjectMeta& meta) {
  // The nested entries need their parents created too; summaries/ and profiles/ are not listed on
  // their own.
  for (const char* sub : {"manuscript", "notes", "summaries/chapters", "summaries/scenes",
                          "profiles/character", "profiles/relationship", "profiles/location",
                          "profiles/lore", "exports", "snapshots", "pipeline", ".tessaly"})
    core::create_folders(core::project_folder(folder, sub));
  core::write_file_atomic(core::confine_in(folder, "notes", "outline.md"),
                          outline_scaffold(meta.story_type));
  core::write_file_atomic(core::confine_in(folder, "notes", "style-guide.md"),
                          style_guide_scaffold());
  // project.json last: a folder without it is not (yet) a project.
  write_meta(folder, meta);
}

void require_content_mode(std::string_view mode) {
  require_one_of("content mode", mode, {"general", "mature", "explicit"});
}

}  // namespace

// The base comes by value with whatever the caller wants inherited; identity, title, description,
// story type, outline template and creation time are always overwritten here.
json create_project(const fs::path& parent, const NewProject& request, ProjectMeta base) {
  // Checked before anything touches the disk, as is the title below, so a refused request leaves
  // no folder behind.
  if (!is_story_type(request.story_type))
    throw core::bad_request(fmt::format("'{}' is not a known story type.", request.story_type));
  base.id = core::uuid_v4();
  base.title = require_title(request.title, "project title");
  base.description = request.description;
  base.story_type = request.story_type;
  base.outline_template = outline_template_for(request.story_type);
  base.created_at = now_iso();
  if (base.language.empty()) base.language = core::system_language();
  // The folder may end up with a different name than the title, because unsafe characters or an
  // existing folder can change it. From here on only the returned root is valid.
  fs::path root =
      create_folder_atomically(parent, core::safe_folder_name(base.title),
                               [&](const fs::path& folder) { lay_out_project(folder, base); });
  record_opened(root, base);
  return to_record(root, base);
}

json create_in_series(const fs::path& series_folder, const NewProject& request) {
  auto series = read_series_if_any(series_folder);
  if (!series)
    throw core::not_found(fmt::format("No Tessaly series was found at {}", series_folder.string()));
  ProjectMeta base;
  // Copied once at creation: a later change to the series' genre, tone or content mode doesn't
  // reach this book through project.json.
  base.content_mode_default = series->content_mode;
  base.genre = series->genre;
  base.tone = series->tone;
  // The id ties the book to its series; read_meta compares it with the parent folder's series to
  // refresh the path after a move.
  base.series_id = series->id;
  base.series_path = series_folder.string();
  return create_project(series_folder, request, base);
}

json open_project(const fs::path& root) {
  auto lock = core::lock_folder(root);
  // Saves hold this lock too, so whatever temporary file is left was left by a crash.
  core::sweep_temp_files(root, kSweepDepth);
  ProjectMeta meta = read_meta(root);
  if (meta.id.empty()) {  // a hand-made project.json: give it an identity once
    // Written back at once, since an id made up anew on each opening would identify nothing.
    meta.id = core::uuid_v4();
    write_meta(root, meta);
  }
  record_opened(root, meta);
  return to_record(root, meta);
}

json inspect_folder(const fs::path& folder) {
  // Tested first, so a folder holding both a project and a series file is reported as a project.
  if (holds_project(folder)) {
    return {{"kind", "project"},
            {"path", folder.string()},
            {"title", read_meta(folder).title},
            {"books", json::array()}};
  }
  if (auto series = read_series_if_any(folder)) {
    return {{"kind", "series"},
            {"path", folder.string()},
            {"title", series->name},
            {"books", list_books(folder)}};
  }
  return {{"kind", "other"}, {"path", folder.string()}, {"title", ""}, {"books", json::array()}};
}

json project_settings(const fs::path& root) { return to_record(root, read_meta(root)); }

// Applies a partial update: a member absent from the patch leaves its setting alone. The values
// are parsed and checked before the lock, so a bad one fails the whole request with nothing
// changed.
json update_project_settings(const fs::path& root, const json& patch) {
  auto title = core::optional_string(patch, "title");
  auto description = core::optional_string(patch, "description");
  auto genre = core::optional_string(patch, "genre");
  auto tone = core::optional_string(patch, "tone");
  auto content_mode = core::optional_string(patch, "content_mode_default");
  auto cost_tier = core::optional_string(patch, "cost_tier");
  auto default_model = core::nullable_string(patch, "default_model");
  auto language = core::optional_string(patch, "language");
  if (language && !core::is_language_code(*language))
    throw core::unprocessable("The field 'language' must be a language such as en or en_US.");
  // Pointers to members let one loop treat the three author details alike; a further detail needs
  // just another row here.
  std::map<std::string_view, std::optional<std::string> ProjectMeta::*> author_fields{
      {"author_name", &ProjectMeta::author_name},
      {"pen_name", &ProjectMeta::pen_name},
      {"author_contact", &ProjectMeta::author_contact}};
  std::map<std::string_view, std::optional<std::string>> author_values;
  // Presence is kept apart from the value: no entry means leave it, an entry without a value means
  // clear it.
  for (const auto& [key, member] : author_fields)
    if (patch.contains(key)) author_values[key] = core::nullable_string(patch, key);
  // Setting a name here would record a cover without copying a picture, which is the work of
  // set_cover_image.
  if (patch.contains("cover_image") && core::nullable_string(patch, "cover_image"))
    throw core::unprocessable("The field 'cover_image' may only be cleared (null); choose a cover to set one.");
  auto budget = core::nullable_amount(patch, "ai_monthly_budget_usd");
  if (content_mode) require_content_mode(*content_mode);
  if (cost_tier) require_one_of("cost tier", *cost_tier, {"free", "budget", "standard", "premium"});

  // Must cover the read as well as the write, or a change saved in between would be undone by the
  // older copy.
  auto lock = core::lock_folder(root);
  ProjectMeta meta = read_meta(root);
  // A blank title keeps the current one instead of failing, unlike at creation.
  if (title && title->find_first_not_of(" \t\r\n") != std::string::npos)
    meta.title = require_title(*title, "title");
  if (description) meta.description = *description;
  if (genre) meta.genre = *genre;
  if (tone) meta.tone = *tone;
  if (content_mode) meta.content_mode_default = *content_mode;
  if (cost_tier) meta.cost_tier = *cost_tier;
  if (language) meta.language = *language;
  // A blank detail follows Settings again.
  for (const auto& [key, value] : author_values) {
    // Null, "" and "  " all clear the detail, while " Ann " is stored as "Ann".
    bool blank = !value || core::trim_view(*value).empty();
    meta.*author_fields[key] = blank ? std::nullopt : std::optional(core::trimmed(*value));
  }
  if (patch.contains("cover_image")) meta.cover_image.reset();
  // Null and an empty string both clear the model; contains tells them from a patch that doesn't
  // mention it.
  if (patch.contains("default_model")) {
    if (default_model && !default_model->empty()) {
      meta.default_model = *default_model;
    } else {
      meta.default_model.reset();
    }
  }
  // An absent budget and a null one may look alike in the parsed value, so the patch itself
  // decides whether to assign.
  if (patch.contains("ai_monthly_budget_usd")) meta.ai_monthly_budget_usd = budget;  // null clears
  write_meta(root, meta);
  return to_record(root, meta);
}

std::string outline_template_text(std::string_view template_type) {
  // Narrower than the story types a project can have: only these two names are accepted.
  require_one_of("outline template", template_type, {"novel", "short_story"});
  return outline_scaffold(template_type);
}

// Stores the name as given, without the check made in outline_template_text, so callers must pass
// an accepted one.
void record_outline_template(const fs::path& root, std::string_view template_type) {
  auto lock = core::lock_folder(root);
  ProjectMeta meta = read_meta(root);
  meta.outline_template = std::string(template_type);
  write_meta(root, meta);
}

}  // namespace tessaly::projects
