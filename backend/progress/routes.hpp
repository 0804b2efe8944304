#pragma once
#include "core/http_api.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::progress {

/// GET /api/progress/summary and /api/progress/daily.
void register_routes(core::HttpApi& api, const settings::SettingsStore& settings);

}  // namespace tessaly::progress
