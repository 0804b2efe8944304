#pragma once
// The global settings record. Keys are not part of it: they live in a SecretStore.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::settings {

using nlohmann::json;

/// A model's price as the author typed it, in US dollars per million tokens.
struct ModelPrice {
  double input = 0;
  double output = 0;
};

struct ProviderConfig {
  std::string id;
  std::string label;
  std::string base_url;
  std::vector<std::string> models;
  /// Prices the author typed for models the catalogue has none for, by model name.
  std::map<std::string, ModelPrice> model_prices{};
};

struct AppSettings {
  std::string default_model;
  std::string cost_tier = "standard";
  bool text_only_filter = true;
  std::vector<std::string> starred_models;
  std::string content_mode = "general";
  std::vector<std::string> model_allowlist;
  std::vector<std::string> model_blocklist;
  std::map<std::string, std::vector<std::string>> model_content_modes;
  std::string vault_root;
  std::string writing_skill_level = "novice";
  int day_rollover_hour = 0;
  std::vector<ProviderConfig> providers;
  std::string writer_model;
  std::string critic_model;
  json model_routing = json::object();
  std::string theme = "dark";
  std::string ui_scale = "default";
  // Who wrote the book, for exports (a project may set its own).
  std::string author_name;
  std::string pen_name;
  std::string author_contact;  // address, email, phone: one per line
  /// Spend per calendar month across all projects after which each paid call asks first.
  std::optional<double> ai_monthly_budget_usd;

  const ProviderConfig* provider(std::string_view id) const;
};

/// The id whose key is the record's `openrouter_api_key`.
inline constexpr std::string_view kOpenRouterId = "openrouter";

/// The providers a fresh record starts with (public OpenAI-compatible addresses, no models).
std::vector<ProviderConfig> default_providers();

/// The record as stored on disk (no keys).
json to_stored_json(const AppSettings& settings);
/// Reads a stored record; absent or mistyped members take their defaults.
AppSettings from_stored_json(const json& stored);

/// True for an address on this machine (localhost, 127.0.0.0/8, ::1).
bool is_local_url(std::string_view url);

/// OpenRouter's address: the configured one, else its public address.
std::string openrouter_base_url(const AppSettings& settings);

/// What stands for a user name and password in an address shown to the interface.
inline constexpr std::string_view kUrlCredentialMask = "••••••••";
/// The address with any "user:password@" part replaced by the mask.
std::string masked_url(std::string_view url);

/// The pipeline phases whose model `model_routing` may set, and the values it may set them to
/// ("writer", "critic", or "" for the default).
bool is_routable_phase(std::string_view phase);
bool is_routing_choice(std::string_view choice);

}  // namespace tessaly::settings
