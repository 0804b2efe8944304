/*
 * Converts between project.json and ProjectMeta, and turns a folder path from a request into a
 * project root. Reading tolerates missing or unusable members by falling back to defaults, and
 * refuses only a file that is absent or isn't a JSON object. Writing replaces the whole file from
 * the struct. Neither reading nor writing takes the project lock, so a caller that changes a
 * project holds it across read_meta and write_meta.
 */
#include "projects/project_meta.hpp"

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/ids.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/system_language.hpp"
#include "projects/project_files.hpp"
#include "projects/series.hpp"

namespace tessaly::projects {
namespace {

using nlohmann::json;

// A missing member, one that isn't a string and an empty string all read as unset, so callers test
// a single condition.
std::optional<std::string> optional_member(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
  return it->get<std::string>();
}

json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json(nullptr);
}

// The full list of what is saved. A new field must be added both here and in read_meta, or it is
// lost at the next write; a key in the file that isn't listed here is dropped then too.
json stored_json(const ProjectMeta& meta) {
  return {
      {"id", meta.id},
      {"title", meta.title},
      {"description", meta.description},
      {"story_type", meta.story_type},
      {"content_mode_default", meta.content_mode_default},
      {"default_model", optional_json(meta.default_model)},
      {"outline_template", meta.outline_template},
      {"genre", meta.genre},
      {"tone", meta.tone},
      {"cost_tier", meta.cost_tier},
      {"language", meta.language},
      {"series_id", optional_json(meta.series_id)},
      {"series_path", optional_json(meta.series_path)},
      {"created_at", meta.created_at},
      {"author_name", optional_json(meta.author_name)},
      {"pen_name", optional_json(meta.pen_name)},
      {"author_contact", optional_json(meta.author_contact)},
      {"cover_image", optional_json(meta.cover_image)},
      {"ai_monthly_budget_usd",
       meta.ai_monthly_budget_usd ? json(*meta.ai_monthly_budget_usd) : json(nullptr)},
  };
}

}  // namespace

fs::path require_project(std::string_view folder_path) {
  fs::path root = core::existing_folder(folder_path, "project folder");
  std::error_code ec;
  // An existing folder is not enough: without a plain project.json it is answered as not found.
  if (!fs::is_regular_file(meta_file(root), ec))
    throw core::not_found(fmt::format("No Tessaly project was found at {}", folder_path));
  return root;
}

ProjectMeta read_meta(const fs::path& root) {
  auto text = core::read_file(meta_file(root));
  if (!text)
    throw core::not_found(fmt::format("No Tessaly project was found at {}", root.string()));
  json stored = core::parse_json(*text);
  if (!stored.is_object())
    throw core::conflict(fmt::format("The project file {} is damaged (not a JSON object).",
                                     meta_file(root).string()));
  ProjectMeta meta;
  meta.id = core::stored_string(stored, "id", "");
  // A project.json without a title takes the folder's name.
  meta.title = core::stored_string(stored, "title", root.filename().string());
  meta.description = core::stored_string(stored, "description", "");
  // Passing the member itself as the fallback keeps the default set in ProjectMeta, here "novel",
  // so defaults stay in one place.
  meta.story_type = core::stored_string(stored, "story_type", meta.story_type);
  meta.content_mode_default =
      core::stored_string(stored, "content_mode_default", meta.content_mode_default);
  meta.default_model = optional_member(stored, "default_model");
  meta.outline_template = core::stored_string(stored, "outline_template", meta.outline_template);
  meta.genre = core::stored_string(stored, "genre", "");
  meta.tone = core::stored_string(stored, "tone", "");
  meta.cost_tier = core::stored_string(stored, "cost_tier", meta.cost_tier);
  meta.language = core::stored_string(stored, "language", "");
  // Covers a missing language as well as a malformed one; the substitute reaches the file only
  // when a caller writes the meta back.
  if (!core::is_language_code(meta.language)) meta.language = core::system_language();
  meta.series_id = optional_member(stored, "series_id");
  meta.series_path = optional_member(stored, "series_path");
  meta.created_at = core::stored_string(stored, "created_at", "");
  meta.author_name = optional_member(stored, "author_name");
  meta.pen_name = optional_member(stored, "pen_name");
  meta.author_contact = optional_member(stored, "author_contact");
  meta.cover_image = optional_member(stored, "cover_image");
  // A negative or non-numeric budget is left unset, while 0 is kept as a real limit.
  if (auto it = stored.find("ai_monthly_budget_usd");
      it != stored.end() && it->is_number() && it->get<double>() >= 0)
    meta.ai_monthly_budget_usd = it->get<double>();
  // A book follows its series folder when the series was moved or copied as a whole.
  if (meta.series_id) {
    // The ids must match, so a book lying in some other series' folder keeps its stored path. If
    // /a/Saga moves to /b/Saga, a book inside it that still stores /a/Saga reads as /b/Saga.
    if (auto series = read_series_if_any(root.parent_path());
        series && series->id == *meta.series_id)
      meta.series_path = root.parent_path().string();
  }
  return meta;
}

void write_meta(const fs::path& root, const ProjectMeta& meta) {
  core::write_file_atomic(meta_file(root), stored_json(meta).dump(2) + "\n");
}

nlohmann::json to_record(const fs::path& root, const ProjectMeta& meta) {
  json record = stored_json(meta);
  // Added to the answer only. The root is where the folder lies now, so storing it would go stale
  // after a move.
  record["root_path"] = root.string();
  record["project_id"] = meta.id;
  return record;
}

ai::StoryContext story_context(const ProjectMeta& meta) {
  // Filled by position: the order of these values matters, and swapping two strings would still
  // compile.
  return {meta.title, meta.story_type, meta.genre, meta.tone, meta.description};
}

}  // namespace tessaly::projects
