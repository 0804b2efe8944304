#pragma once
#include "core/http_api.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::exports {

/// POST /api/export/full-manuscript and /api/export/snapshot. The author's details a project
/// does not set come from `settings`.
void register_routes(core::HttpApi& api, const settings::SettingsStore& settings);

}  // namespace tessaly::exports
