#pragma once
// Composes the service: every domain's store and routes on one HttpApi.
#include <memory>

#include "ai/ai_service.hpp"
#include "companion/conversation_memory.hpp"
#include "core/http_api.hpp"
#include "search/search_service.hpp"
#include "settings/settings_store.hpp"
#include "spelling/spell_checkers.hpp"
#include "thesaurus/thesaurus.hpp"

namespace tessaly::app {

/// The long-lived services the routes share. Built from the XDG folders of the current HOME.
struct Services {
  settings::SettingsStore settings;
  std::unique_ptr<ai::AiService> ai;  // reads `settings`; made right after it
  std::unique_ptr<search::SearchService> search = std::make_unique<search::SearchService>();
  std::unique_ptr<thesaurus::ThesaurusShelf> thesauri =
      std::make_unique<thesaurus::ThesaurusShelf>();
  std::unique_ptr<spelling::SpellCheckers> spell_checkers =
      std::make_unique<spelling::SpellCheckers>();
  std::unique_ptr<companion::ConversationMemory> conversations =
      std::make_unique<companion::ConversationMemory>();
};

std::unique_ptr<Services> make_services();

void register_routes(core::HttpApi& api, Services& services);

}  // namespace tessaly::app
