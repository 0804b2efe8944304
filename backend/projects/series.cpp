/*
 * Reads, creates and lists series, where a folder counts as a series once its series.json holds a
 * JSON object. Reading is the base: require_series resolves a path and then relies on it to decide
 * whether a series is there. Creation builds the profile folders and the series file inside a
 * callback that works on the folder it is given. Listing looks one level down and takes each
 * book's details from the project's own record, so series.json holds no list of books.
 */
#include "projects/series.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/ids.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "projects/project_files.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::projects {
namespace {

using nlohmann::json;

fs::path series_file(const fs::path& folder) { return core::confine_in(folder, "", "series.json"); }

}  // namespace

std::optional<SeriesMeta> read_series_if_any(const fs::path& folder) {
  std::error_code ec;
  // No file is the ordinary case and stays silent, whereas a file that holds something other than
  // an object is logged below. Callers get nullopt both times.
  if (!fs::is_regular_file(series_file(folder), ec)) return std::nullopt;
  auto text = core::read_file(series_file(folder));
  json stored = core::parse_json(text.value_or(""));
  if (!stored.is_object()) {
    core::log_error("unreadable series file in {}", folder.string());
    return std::nullopt;
  }
  SeriesMeta meta;
  meta.id = core::stored_string(stored, "id");
  // A file without a name falls back to the folder's own, so a folder Saga shows up as Saga.
  meta.name = core::stored_string(stored, "name", folder.filename().string());
  meta.genre = core::stored_string(stored, "genre");
  meta.tone = core::stored_string(stored, "tone");
  meta.content_mode = core::stored_string(stored, "content_mode", "general");
  meta.created_at = core::stored_string(stored, "created_at");
  return meta;
}

fs::path require_series(std::string_view series_path) {
  fs::path folder = core::existing_folder(series_path, "series folder");
  if (!read_series_if_any(folder))
    throw core::not_found(fmt::format("No Tessaly series was found at {}", series_path));
  return folder;
}

fs::path create_series(const fs::path& parent, SeriesMeta& meta) {
  // Both values are set before the callback runs, because it captures meta by reference and writes
  // them to series.json.
  meta.id = core::uuid_v4();
  meta.created_at = now_iso();
  return create_folder_atomically(
      parent, core::safe_folder_name(meta.name, "Series"), [&](const fs::path& folder) {
        for (const char* type : {"character", "relationship", "location", "lore"})
          core::create_folders(core::project_folder(folder, fs::path("profiles") / type));
        json stored = {{"id", meta.id},
                       {"name", meta.name},
                       {"genre", meta.genre},
                       {"tone", meta.tone},
                       {"content_mode", meta.content_mode},
                       {"created_at", meta.created_at}};
        core::write_file_atomic(series_file(folder), stored.dump(2) + "\n");
      });
}

json list_books(const fs::path& series_folder) {
  std::vector<json> books;
  std::error_code ec;
  // A failed open or increment ends the loop. An error from the checks on one entry does not,
  // since the next increment overwrites ec.
  for (fs::directory_iterator it(series_folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // is_directory follows links, so a link to a folder would pass without the separate symlink
    // test.
    if (name.starts_with(".") || !it->is_directory(ec) || it->is_symlink(ec)) continue;
    if (!holds_project(it->path())) continue;
    try {
      ProjectMeta meta = read_meta(it->path());
      books.push_back({{"project_id", meta.id},
                       {"title", meta.title},
                       {"folder_name", name},
                       {"root_path", it->path().string()}});
    } catch (const core::ApiError& error) {
      core::log_error("skipping book {}: {}", it->path().string(), error.detail());
    }
  }
  // Directory iteration has no guaranteed order, so sorting is what makes the listing stable.
  std::sort(books.begin(), books.end(), [](const json& a, const json& b) {
    return a["folder_name"].get<std::string>() < b["folder_name"].get<std::string>();
  });
  return json(books);
}

}  // namespace tessaly::projects
