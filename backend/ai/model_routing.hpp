#pragma once
// Which model a request uses, whether the author's settings allow it, and which provider takes it.
#include <functional>
#include <optional>
#include <string>

#include "ai/provider_client.hpp"
#include "settings/app_settings.hpp"

namespace tessaly::settings {
class SettingsStore;
}

namespace tessaly::ai {

/// The stored key of a provider id when it was given for that address, if any.
using KeyLookup = std::function<std::optional<std::string>(const std::string& provider_id,
                                                           const std::string& base_url)>;

/// The keys held by the settings store.
KeyLookup stored_keys(const settings::SettingsStore& store);

struct RoutedModel {
  std::string model_id;        // the qualified id as chosen (what allow/block lists name)
  std::string provider_model;  // the name the provider is sent
  Endpoint endpoint;
  bool local = false;  // a server on this machine (its models cost nothing)
  std::string provider_id{};  // the configured provider called directly; empty through OpenRouter
};

/// The request's model, else the project's default, else the global default (blank counts as
/// absent). 400 telling the author to pick a default model when there is none.
std::string choose_model(const std::optional<std::string>& requested,
                         const std::optional<std::string>& project_default,
                         const settings::AppSettings& settings);

/// 422 unless `mode` is general, mature or explicit.
void check_content_mode(const std::string& mode);

/// Refuses (400) a model the allowlist leaves out, the blocklist names (when no allowlist is set),
/// or, when `model_content_modes` is not empty, one that is not set up for `content_mode`
/// (unlisted models then support general only). An empty map restricts nothing.
void check_model_allowed(const settings::AppSettings& settings, const std::string& model_id,
                         const std::string& content_mode);

/// True when the provider can be called: it has an address, and a key unless it is local.
bool provider_usable(const settings::ProviderConfig& provider, const KeyLookup& key_of);

/// The endpoint of a configured provider (key included when stored).
Endpoint endpoint_for(const settings::ProviderConfig& provider, const KeyLookup& key_of);

/// OpenRouter's endpoint when it can be called.
std::optional<Endpoint> openrouter_endpoint(const settings::AppSettings& settings,
                                            const KeyLookup& key_of);

/// "provider/model" goes to that provider when it can be called and the author listed the model
/// for it (any model, for a provider on this machine); otherwise OpenRouter takes the whole id,
/// since ids like "anthropic/claude-3.5-sonnet" are OpenRouter's names. A bare name goes to a
/// provider that lists it. 400 saying what to configure when nothing can take the model.
RoutedModel route_model(const settings::AppSettings& settings, const KeyLookup& key_of,
                        const std::string& model_id);

}  // namespace tessaly::ai
