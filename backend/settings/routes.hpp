#pragma once
#include "core/http_api.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::settings {

/// GET and PUT /api/settings.
void register_routes(core::HttpApi& api, SettingsStore& store);

}  // namespace tessaly::settings
