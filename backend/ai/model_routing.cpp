/*
 * Takes a request from a choice of model to the endpoint that will run it. The functions hold no
 * state: settings are passed in, and keys come through the KeyLookup callback. choose_model yields
 * the id that check_model_allowed and route_model then work on. Routing does not look at the
 * allowlist, blocklist or content modes, so a caller that needs those limits must run the check
 * itself. Refusals are thrown as errors whose text tells the author what to change.
 */
#include "ai/model_routing.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::ai {
namespace {

using core::trimmed;

constexpr const char* kRoutingPlace = "Settings → Model Routing";

// Entries are trimmed before the comparison but the id is not, so callers must pass it without
// surrounding blanks. Case matters.
bool listed(const std::vector<std::string>& list, const std::string& id) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& item) { return trimmed(item) == id; });
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

// The returned function holds a reference to the store and must not outlive it. Each call asks the
// store again, so a lookup that is kept sees later key changes.
KeyLookup stored_keys(const settings::SettingsStore& store) {
  return [&store](const std::string& id, const std::string& base_url) {
    return store.api_key(id, base_url);
  };
}

std::string choose_model(const std::optional<std::string>& requested,
                         const std::optional<std::string>& project_default,
                         const settings::AppSettings& settings) {
  // Pointers avoid copying the optionals, and their order is the priority. A request of "  " with
  // a project default of "acme/small" yields "acme/small".
  for (const auto* candidate : {&requested, &project_default}) {
    if (*candidate && !trimmed(**candidate).empty()) return trimmed(**candidate);
  }
  if (!trimmed(settings.default_model).empty()) return trimmed(settings.default_model);
  throw core::bad_request(
      "No AI model is chosen. Pick a default model in Settings (API & Model Selection → Default "
      "Model), "
      "or one for this project in its settings.");
}

void check_content_mode(const std::string& mode) {
  // The match is exact, so "Mature" or a blank mode is refused too.
  if (mode == "general" || mode == "mature" || mode == "explicit") return;
  throw core::unprocessable("'content_mode' must be one of: general, mature, explicit.");
}

void check_model_allowed(const settings::AppSettings& settings, const std::string& model_id,
                         const std::string& content_mode) {
  // Once the allowlist has an entry the blocklist is not read, so a model named on both passes
  // this step.
  if (!settings.model_allowlist.empty()) {
    if (!listed(settings.model_allowlist, model_id)) {
      throw core::bad_request(
          fmt::format("The model '{}' is not on your model allowlist. Add it under {} → Model "
                      "Allowlist, or choose "
                      "an allowed model.",
                      model_id, kRoutingPlace));
    }
  } else if (listed(settings.model_blocklist, model_id)) {
    throw core::bad_request(fmt::format(
        "The model '{}' is on your model blocklist ({} → Model Blocklist). Choose another model.",
        model_id, kRoutingPlace));
  }
  // Without any entry the author has not set modes up, and every model may be used as before.
  if (settings.model_content_modes.empty() || content_mode == "general") return;
  // Only modes other than general get this far. General is therefore never refused here, even for
  // a model whose own entry leaves it out.
  auto it = settings.model_content_modes.find(model_id);
  if (it == settings.model_content_modes.end()) {
    throw core::bad_request(
        fmt::format("The model '{}' is not listed under {} → Model Content Modes, so it may be "
                    "used for general "
                    "content only. Add a line such as '{}: general, {}' there, or choose a model "
                    "listed for the "
                    "{} content mode.",
                    model_id, kRoutingPlace, model_id, content_mode, content_mode));
  }
  // An entry with no modes is refused like a missing one, but the message then says that it
  // supports "none".
  if (!listed(it->second, content_mode)) {
    throw core::bad_request(fmt::format(
        "The model '{}' is not set up for the {} content mode (it supports: {}). Add the mode "
        "under {} → "
        "Model Content Modes, or choose another model.",
        model_id, content_mode, it->second.empty() ? "none" : joined(it->second), kRoutingPlace));
  }
}

bool provider_usable(const settings::ProviderConfig& provider, const KeyLookup& key_of) {
  if (provider.base_url.empty()) return false;
  // The address is tested first, so no key is looked up for a local provider.
  return settings::is_local_url(provider.base_url) ||
         key_of(provider.id, provider.base_url).has_value();
}

// Does not check that the provider can be called; the key may be absent, as is normal for a local
// one. Callers test provider_usable beforehand.
Endpoint endpoint_for(const settings::ProviderConfig& provider, const KeyLookup& key_of) {
  return {provider.id, provider.label.empty() ? provider.id : provider.label, provider.base_url,
          key_of(provider.id, provider.base_url)};
}

std::optional<Endpoint> openrouter_endpoint(const settings::AppSettings& settings,
                                            const KeyLookup& key_of) {
  const std::string id(settings::kOpenRouterId);
  // Built from the settings rather than taken from the provider list, so OpenRouter works without
  // an entry there; an existing entry only contributes its label.
  settings::ProviderConfig provider{id, "OpenRouter", settings::openrouter_base_url(settings), {}};
  if (const auto* configured = settings.provider(id); configured && !configured->label.empty())
    provider.label = configured->label;
  if (!provider_usable(provider, key_of)) return std::nullopt;
  return endpoint_for(provider, key_of);
}

RoutedModel route_model(const settings::AppSettings& settings, const KeyLookup& key_of,
                        const std::string& model_id) {
  // Only the first slash separates the provider: "acme/org/small" has the prefix "acme" and the
  // name "org/small". An id that starts with a slash has an empty prefix and is treated as a bare
  // name.
  const size_t slash = model_id.find('/');
  const std::string prefix = slash == std::string::npos ? std::string() : model_id.substr(0, slash);
  const settings::ProviderConfig* direct = nullptr;  // usable, but the model is not listed for it
  if (!prefix.empty() && prefix != settings::kOpenRouterId) {
    const auto* provider = settings.provider(prefix);
    if (provider && provider_usable(*provider, key_of)) {
      const std::string name = model_id.substr(slash + 1);
      const bool local = settings::is_local_url(provider->base_url);
      // A local server takes any name, listed or not; a remote one must list it, because the same
      // prefix may belong to an OpenRouter id.
      if (local || listed(provider->models, name))
        return {model_id, name, endpoint_for(*provider, key_of), local, provider->id};
      // Kept for the error text only; OpenRouter still gets its chance first.
      direct = provider;
    }
  }
  if (prefix.empty()) {
    // A bare name: a configured provider that lists it takes it.
    for (const auto& provider : settings.providers) {
      // The first usable provider in settings order wins. Here even a local one must list the
      // name, since nothing in a bare name points to it.
      if (provider.id == settings::kOpenRouterId || !provider_usable(provider, key_of)) continue;
      if (listed(provider.models, model_id))
        return {model_id, model_id, endpoint_for(provider, key_of),
                settings::is_local_url(provider.base_url), provider.id};
    }
  }
  // The whole id is sent on, prefix included. provider_id stays empty, which also keeps cost_usd
  // from looking for a typed price.
  if (auto openrouter = openrouter_endpoint(settings, key_of)) {
    // OpenRouter passes calls on to paid providers, wherever it is reached.
    return {model_id, model_id, std::move(*openrouter), false};
  }
  // From here on nothing can take the model, and the branches only choose the most useful message.
  // This one is for a provider that can be called but does not list the model.
  if (direct) {
    const std::string label = direct->label.empty() ? direct->id : direct->label;
    throw core::bad_request(fmt::format(
        "The model '{}' is not among the models listed for {}. Add '{}' to its models under "
        "Settings → LLM Providers, or add an OpenRouter API key to reach it through OpenRouter.",
        model_id, label, model_id.substr(slash + 1)));
  }
  // The provider is configured but not usable: had it been usable, the call would have returned or
  // set direct. What it lacks is a key or an address.
  if (!prefix.empty() && prefix != settings::kOpenRouterId && settings.provider(prefix)) {
    const auto* provider = settings.provider(prefix);
    const std::string label = provider->label.empty() ? provider->id : provider->label;
    throw core::bad_request(
        fmt::format("No provider can run the model '{}'. Add an API key for {} under Settings → "
                    "LLM Providers{}, or "
                    "add an OpenRouter API key.",
                    model_id, label, provider->base_url.empty() ? " (and its address)" : ""));
  }
  // Either a bare name, an OpenRouter id, or a prefix that matches no configured provider; only
  // the last gets the hint about adding one.
  throw core::bad_request(fmt::format(
      "No provider can run the model '{}'. Add an OpenRouter API key in Settings{}.", model_id,
      prefix.empty() || prefix == settings::kOpenRouterId
          ? ""
          : fmt::format(", or add a provider with the id '{}' under Settings → LLM Providers",
                        prefix)));
}

}  // namespace tessaly::ai
