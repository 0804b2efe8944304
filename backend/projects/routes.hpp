#pragma once
#include "core/http_api.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::projects {

/// /api/projects/* and /api/series/create. New projects and series go under the settings' vault.
void register_routes(core::HttpApi& api, settings::SettingsStore& settings);

}  // namespace tessaly::projects
