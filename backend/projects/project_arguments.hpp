#pragma once
// How requests name a project: by its folder, in a query parameter or a body member. Every
// domain's routes read it the same way.
#include <filesystem>
#include <string>

#include "core/http_api.hpp"

namespace tessaly::projects {

/// The project whose folder the query parameter `key` names (404 when there is none).
std::filesystem::path project_in_query(const core::ApiRequest& req,
                                       const std::string& key = "folder_path");

/// The project whose folder the body member `key` names (404 when there is none).
std::filesystem::path project_in_body(const core::ApiRequest& req,
                                      const std::string& key = "folder_path");

}  // namespace tessaly::projects
