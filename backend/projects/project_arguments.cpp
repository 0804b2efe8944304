/*
 * Reads a named query parameter or body member and hands it to require_project, so both forms pass
 * the same folder and project.json checks.
 */
#include "projects/project_arguments.hpp"

#include "core/json_fields.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::projects {

std::filesystem::path project_in_query(const core::ApiRequest& req, const std::string& key) {
  return require_project(req.query(key));
}

std::filesystem::path project_in_body(const core::ApiRequest& req, const std::string& key) {
  return require_project(core::require_string(req.body(), key));
}

}  // namespace tessaly::projects
