/*
 * Binds two progress endpoints to the functions that answer them, first turning the project_path
 * query parameter into a checked project root.
 */
#include "progress/routes.hpp"

#include "progress/completion.hpp"
#include "progress/daily.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::progress {

void register_routes(core::HttpApi& api, const settings::SettingsStore& settings) {
  api.get("/api/progress/summary", [](const core::ApiRequest& req) {
    return progress_summary(projects::require_project(req.query("project_path")));
  });
  // Holds settings by reference, so the store must outlive this handler.
  api.get("/api/progress/daily", [&settings](const core::ApiRequest& req) {
    return daily_progress(settings, projects::require_project(req.query("project_path")));
  });
}

}  // namespace tessaly::progress
