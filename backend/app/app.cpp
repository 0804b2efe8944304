#include "app/app.hpp"

#include "core/dirs.hpp"
#include "settings/routes.hpp"

namespace tessaly::app {

std::unique_ptr<Services> make_services() {
  const auto config = core::config_dir();
  return std::unique_ptr<Services>(new Services{
      settings::SettingsStore(config / "settings.json",
                              settings::make_secret_store(config / "secrets.json")),
  });
}

void register_routes(core::HttpApi& api, Services& services) {
  settings::register_routes(api, services.settings);
}

}  // namespace tessaly::app
