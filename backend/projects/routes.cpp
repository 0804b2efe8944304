/*
 * Binds the HTTP endpoints for projects, series and AI spending to the functions that do the work.
 * A handler pulls its values out of the body or query, turns paths into checked folders through
 * the require_ and existing_folder helpers, and returns the JSON it gets back. Failed checks leave
 * as exceptions, before anything is created or changed. Handlers that need the vault or the global
 * budget hold a reference to the settings store, which must therefore outlive the registered
 * routes.
 */
#include "projects/routes.hpp"

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/paths.hpp"
#include "projects/project_cover.hpp"
#include "projects/project_files.hpp"
#include "projects/project_service.hpp"
#include "projects/recent.hpp"
#include "projects/series.hpp"
#include "projects/spend.hpp"

namespace tessaly::projects {
namespace {

using core::ApiRequest;
using nlohmann::json;

/// Where a new project or series goes: the folder sent, or the vault when it is blank.
fs::path parent_folder(const json& body, settings::SettingsStore& settings) {
  // An absent folder_path and one made of spaces or tabs are treated alike. Any other value is
  // passed on untrimmed and has to name an existing folder.
  std::string folder = core::optional_string(body, "folder_path").value_or("");
  if (folder.find_first_not_of(" \t") == std::string::npos) return settings.vault_root();
  return core::existing_folder(folder, "folder");
}

NewProject new_project(const json& body) {
  // The values fill the struct by position, so their order must follow the members of NewProject:
  // title, description, story_type.
  return {core::require_string(body, "title"),
          core::optional_string(body, "description").value_or(""),
          core::optional_string(body, "story_type").value_or("novel")};
}

}  // namespace

void register_routes(core::HttpApi& api, settings::SettingsStore& settings) {
  api.post("/api/projects/create", [&settings](const ApiRequest& req) {
    NewProject request = new_project(req.body());
    return create_project(parent_folder(req.body(), settings), request);
  });

  api.post("/api/series/create", [&settings](const ApiRequest& req) {
    const json& body = req.body();
    SeriesMeta meta;
    meta.name = require_title(core::require_string(body, "name"), "series name");
    meta.genre = core::optional_string(body, "genre").value_or("");
    meta.tone = core::optional_string(body, "tone").value_or("");
    meta.content_mode = core::optional_string(body, "content_mode").value_or("general");
    // Checked before create_series runs, so a bad mode is refused without leaving a folder behind.
    require_one_of("content mode", meta.content_mode, {"general", "mature", "explicit"});
    fs::path parent = parent_folder(body, settings);
    // create_series fills id and created_at through the reference, so the answer below can only be
    // built after this call.
    fs::path folder = create_series(parent, meta);
    return json{
        {"root_path", folder.string()}, {"id", meta.id},     {"name", meta.name},
        {"genre", meta.genre},          {"tone", meta.tone}, {"content_mode", meta.content_mode},
        {"created_at", meta.created_at}};
  });

  api.post("/api/projects/create-in-series", [](const ApiRequest& req) {
    NewProject request = new_project(req.body());
    // The series folder itself is the parent here, which is why this route needs neither
    // folder_path nor the vault.
    return create_in_series(require_series(core::require_string(req.body(), "series_path")),
                            request);
  });

  api.post("/api/projects/open", [](const ApiRequest& req) {
    return open_project(require_project(core::require_string(req.body(), "folder_path")));
  });

  api.get("/api/projects/recent", [](const ApiRequest&) { return recent_entries(); });

  api.get("/api/ai/spend", [](const ApiRequest& req) {
    return project_spend(require_project(req.query("project_path")), req.query_optional("since"));
  });
  api.get("/api/ai/spend-total",
          [&settings](const ApiRequest&) { return total_spend(settings); });

  api.del("/api/projects/recent/([^/]+)", [](const ApiRequest& req) {
    // The pattern takes a single path segment, so recent/abc yields abc. The id is echoed even
    // when it was not on the list.
    std::string id = req.path_part(1);
    forget_recent(id);
    return json{{"removed", id}};
  });

  api.get("/api/projects/inspect-folder", [](const ApiRequest& req) {
    // Asks only for an existing folder, not a project, because telling the kinds of folder apart
    // is the point of the call.
    return inspect_folder(core::existing_folder(req.query("path"), "folder"));
  });

  api.get("/api/projects/settings", [](const ApiRequest& req) {
    return project_settings(require_project(req.query("root_path")));
  });

  api.post("/api/projects/cover", [](const ApiRequest& req) {
    fs::path root = require_project(core::require_string(req.body(), "root_path"));
    return set_cover_image(root, core::require_string(req.body(), "source_path"));
  });

  api.put("/api/projects/settings", [](const ApiRequest& req) {
    // The whole body serves as the patch, so root_path travels in it beside the settings to
    // change.
    return update_project_settings(require_project(core::require_string(req.body(), "root_path")),
                                   req.body());
  });
}

}  // namespace tessaly::projects
