/*
 * Connects two POST endpoints to the exporter: each resolves the project from `folder_path` first,
 * then parses the request body, runs the export and answers with the result as JSON.
 */
#include "export/routes.hpp"

#include "core/json_fields.hpp"
#include "export/exporter.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::exports {
namespace {

nlohmann::json result_json(const ExportResult& result) {
  return {{"export_type", result.export_type}, {"output_path", result.output_path}, {"message", result.message}};
}

}  // namespace

// The first handler keeps a reference to `settings`, so the store must outlive the routes; it
// loads from it on each request rather than once at registration.
void register_routes(core::HttpApi& api, const settings::SettingsStore& settings) {
  api.post("/api/export/full-manuscript", [&settings](const core::ApiRequest& req) {
    fs::path root = projects::require_project(core::require_string(req.body(), "folder_path"));
    ExportRequest request = parse_request(req.body());
    settings::AppSettings stored = settings.load();
    return result_json(export_full_manuscript(root, request, {stored.author_name, stored.pen_name, stored.author_contact}));
  });
  api.post("/api/export/snapshot", [](const core::ApiRequest& req) {
    fs::path root = projects::require_project(core::require_string(req.body(), "folder_path"));
    return result_json(export_snapshot(root, parse_request(req.body())));
  });
}

}  // namespace tessaly::exports
