/*
 * Binds reading and writing to the store by reference, so it must outlive the API.
 */
#include "settings/routes.hpp"

namespace tessaly::settings {

void register_routes(core::HttpApi& api, SettingsStore& store) {
  api.get("/api/settings", [&store](const core::ApiRequest&) { return store.public_json(); });
  api.put("/api/settings", [&store](const core::ApiRequest& req) { return store.update(req.body()); });
}

}  // namespace tessaly::settings
