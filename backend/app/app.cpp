/*
 * Builds the long-lived services and attaches every domain's routes to one HttpApi. make_services
 * must run first, because register_routes dereferences the service pointers and passes references
 * on to the domains. The Services object therefore has to outlive the HttpApi and its handlers.
 */
#include "app/app.hpp"

#include "advisor/routes.hpp"
#include "ai/routes.hpp"
#include "companion/routes.hpp"
#include "core/atomic_file.hpp"
#include "core/dirs.hpp"
#include "documents/routes.hpp"
#include "drafts/routes.hpp"
#include "export/routes.hpp"
#include "help/routes.hpp"
#include "pipeline/routes.hpp"
#include "progress/daily.hpp"
#include "progress/routes.hpp"
#include "profiles/routes.hpp"
#include "projects/routes.hpp"
#include "projects/spend.hpp"
#include "search/routes.hpp"
#include "settings/routes.hpp"
#include "spelling/routes.hpp"
#include "summaries/routes.hpp"
#include "summaries/storage.hpp"
#include "thesaurus/routes.hpp"

namespace tessaly::app {

// The AI pointer starts as null because AiService is built on the settings store, which first
// needs its final place on the heap and its start_up call.
std::unique_ptr<Services> make_services() {
  const auto config = core::config_dir();
  auto services = std::unique_ptr<Services>(new Services{
      settings::SettingsStore(config / "settings.json",
                              settings::make_secret_store(config / "secrets.json")),
      nullptr,
  });
  services->settings.start_up();
  // Runs before the services are handed out, so no route is writing files through them during the
  // sweep.
  core::sweep_temp_files(core::data_dir());
  services->ai = std::make_unique<ai::AiService>(services->settings);
  // Set before returning, so no route can reach the AI service without its budget and project
  // lookups.
  services->ai->set_spend_hooks({projects::project_budget, projects::recent_project_roots});
  return services;
}

void register_routes(core::HttpApi& api, Services& services) {
  settings::register_routes(api, services.settings);
  projects::register_routes(api, services.settings);
  progress::register_routes(api, services.settings);
  exports::register_routes(api, services.settings);
  ai::register_routes(api, *services.ai);
  // The documents routes receive their links to other domains as callbacks: a save is credited to
  // progress with its state before and after, and removing a chapter's dependents deletes its
  // summaries.
  documents::register_routes(
      api, {.on_saved =
                [&settings = services.settings](const auto& root, const auto& saved) {
                  progress::credit_save(settings, root, saved.relpath, saved.before, saved.after);
                },
            .remove_chapter_dependents = summaries::delete_all_summaries});
  summaries::register_routes(api, *services.ai);
  advisor::register_routes(api, *services.ai);
  help::register_routes(api, *services.ai);
  companion::register_routes(api, *services.ai, *services.conversations);
  pipeline::register_routes(api, *services.ai);
  search::register_routes(api, *services.search);
  drafts::register_routes(api);
  thesaurus::register_routes(api, *services.thesauri);
  profiles::register_routes(api, *services.ai);
  spelling::register_routes(api, *services.spell_checkers);
}

}  // namespace tessaly::app
