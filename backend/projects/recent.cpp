/*
 * Keeps the recent-projects list as a JSON array in one file that is read and rewritten whole.
 * Recording and forgetting an entry both load the list, build a new one and replace the file,
 * holding the lock on the data folder throughout so that two updates cannot lose each other's
 * change. Listing takes the lock for the read alone, then compares each entry with the disk and
 * returns the refreshed copy without storing it.
 */
#include "projects/recent.hpp"

#include "core/atomic_file.hpp"
#include "core/dirs.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "projects/project_files.hpp"
#include "projects/series.hpp"

namespace tessaly::projects {
namespace {

using nlohmann::json;

constexpr size_t kMaxEntries = 50;

fs::path recent_file() { return core::data_dir() / "recent.json"; }

/// The stored entries; an unreadable file counts as an empty list (it is only a convenience).
json load() {
  auto text = core::read_file(recent_file());
  if (!text) return json::array();
  json stored = core::parse_json(*text);
  if (!stored.is_array()) {
    core::log_error("ignoring unreadable {}", recent_file().string());
    return json::array();
  }
  json entries = json::array();
  // Both members must be strings because the callers index them directly. The object test comes
  // first since value() throws on anything but an object.
  for (auto& entry : stored)
    if (entry.is_object() && entry.value("project_id", json()).is_string() &&
        entry.value("root_path", json()).is_string())
      entries.push_back(entry);
  return entries;
}

void save(const json& entries) { core::write_file_atomic(recent_file(), entries.dump(2) + "\n"); }

std::string series_name_of(const ProjectMeta& meta) {
  if (!meta.series_path) return "";
  auto series = read_series_if_any(*meta.series_path);
  return series ? series->name : "";
}

}  // namespace

void record_opened(const fs::path& root, const ProjectMeta& meta) {
  auto lock = core::lock_folder(core::data_dir());
  json entries = load();
  json kept = json::array();
  kept.push_back({{"project_id", meta.id},
                  {"title", meta.title},
                  {"root_path", root.string()},
                  {"story_type", meta.story_type},
                  {"series_name", series_name_of(meta)},
                  {"last_opened", now_iso()}});
  for (auto& entry : entries) {
    // An entry goes when either member matches: the same id covers a project that moved, the same
    // path a folder that now holds another project.
    if (entry["project_id"] == meta.id || entry["root_path"] == root.string()) continue;
    // The new entry already counts, so a full list of 50 with no match keeps its first 49 and
    // drops the oldest.
    if (kept.size() < kMaxEntries) kept.push_back(entry);
  }
  save(kept);
}

json recent_entries() {
  json entries;
  {
    auto lock = core::lock_folder(core::data_dir());
    entries = load();
  }
  for (auto& entry : entries) {
    // Missing or mistyped members become empty strings, so readers of the list can rely on the
    // type.
    for (const char* key : {"title", "story_type", "series_name", "last_opened"})
      if (!entry.value(key, json()).is_string()) entry[key] = "";
    fs::path root = entry["root_path"].get<std::string>();
    bool exists = holds_project(root);
    entry["exists"] = exists;
    if (!exists) continue;
    try {
      ProjectMeta meta = read_meta(root);
      entry["title"] = meta.title;
      entry["story_type"] = meta.story_type;
      entry["series_name"] = series_name_of(meta);
    } catch (const core::ApiError&) {
      // Keep what was stored; the project may be mid-repair.
    }
  }
  return entries;
}

void forget_recent(std::string_view project_id) {
  auto lock = core::lock_folder(core::data_dir());
  json entries = load();
  json kept = json::array();
  for (auto& entry : entries)
    if (entry["project_id"] != std::string(project_id)) kept.push_back(entry);
  // Equal sizes mean nothing matched, and the file is left untouched.
  if (kept.size() != entries.size()) save(kept);
}

}  // namespace tessaly::projects
