#pragma once
// The models the author can use: OpenRouter's list (when OpenRouter can be called) and the models
// each configured provider lists, cached until the settings change.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/model_routing.hpp"
#include "ai/provider_client.hpp"
#include "settings/app_settings.hpp"

namespace tessaly::settings {
class SettingsStore;
}

namespace tessaly::ai {

struct ModelInfo {
  std::string id;
  std::string name;
  bool is_free = false;
  double cost_input_per_million = 0;
  std::vector<std::string> output_modalities;
  bool is_moderated = false;
  // Known prices in US dollars per million tokens (for the cost of a reply); not sent.
  std::optional<double> input_price;
  std::optional<double> output_price;

  nlohmann::json to_json() const;
};

/// OpenRouter's GET /models answer mapped to ModelInfo, sorted by name (then id).
std::vector<ModelInfo> map_openrouter_models(const nlohmann::json& reply);

/// The number of models in a /models answer ({"data": [...]} or a bare list); -1 when unreadable.
long long count_models(const nlohmann::json& reply);

class ModelCatalog {
 public:
  /// `listing_options` is read at each fetch (it lives in the owner's options).
  ModelCatalog(settings::SettingsStore& settings, const CallOptions& listing_options);

  /// Configured providers' models first (settings order), then OpenRouter's; ids are unique.
  std::vector<ModelInfo> list();
  /// The estimated cost of a reply in US dollars at the catalogue's prices, else (for a provider
  /// called directly) at the prices the author typed in its card; nullopt when neither knows.
  std::optional<double> cost_usd(const RoutedModel& model, const TokenUsage& usage);
  /// Forgets the cached list (settings changed).
  void invalidate();
  /// Stores a list just fetched by a connection test.
  void remember_openrouter(std::vector<ModelInfo> models);

 private:
  std::optional<std::vector<ModelInfo>> openrouter_models();
  std::optional<settings::ModelPrice> catalogue_price(const std::string& model_id);
  std::optional<settings::ModelPrice> typed_price(const RoutedModel& model) const;

  settings::SettingsStore& settings_;
  const CallOptions& options_;
  std::mutex mutex_;
  std::optional<std::vector<ModelInfo>> openrouter_;  // cached
  std::chrono::steady_clock::time_point fetched_at_{};
  std::optional<std::chrono::steady_clock::time_point> failed_at_;  // not retried on every call
  unsigned generation_ = 0;
};

}  // namespace tessaly::ai
