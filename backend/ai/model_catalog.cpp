/*
 * Builds the list of models on offer and prices replies from it. JSON from a model listing is
 * mapped to ModelInfo and kept in one cache, which list and cost_usd both read through
 * openrouter_models, so either can set off a network fetch. The mutex guards the cached list, its
 * timestamps and the generation counter, but is not held during the fetch. The counter tells a
 * finishing fetch that invalidate ran meanwhile, and its outcome is then not recorded. Provider
 * settings and keys are loaded again at each use.
 */
#include "ai/model_catalog.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/log.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::ai {
namespace {

using nlohmann::json;

constexpr auto kCacheLifetime = std::chrono::hours(1);
// Within this span after a failed fetch, callers get nullopt at once instead of waiting on another
// request.
constexpr auto kRetryAfterFailure = std::chrono::minutes(1);

/// A per-token price ("0.00000014" or a number) as dollars per million tokens; nullopt when
/// absent or not a real price (OpenRouter marks variable prices with -1).
std::optional<double> per_million(const json& pricing, const char* key) {
  if (!pricing.is_object() || !pricing.contains(key)) return std::nullopt;
  const json& value = pricing[key];
  double per_token;
  if (value.is_number()) {
    per_token = value.get<double>();
  } else if (value.is_string()) {
    // stod throws when the text holds no number or one out of range; both count as an unknown
    // price, not as an error.
    try {
      size_t used = 0;
      per_token = std::stod(value.get<std::string>(), &used);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  // The finite check matters because stod also accepts "nan" and "inf", and a NaN would pass the
  // comparison with zero.
  if (per_token < 0 || !std::isfinite(per_token)) return std::nullopt;
  // Rounds to six decimals: 0.00000014 becomes 140000 after both multiplications and 0.14 after
  // the division.
  return std::round(per_token * 1e6 * 1e6) / 1e6;  // keeps 0.14 from reading 0.14000000000000001
}

// An empty result means that the outputs are unknown, not that the model has none. A present
// output_modalities array is final, even when empty, and the older field is then not consulted.
std::vector<std::string> modalities_of(const json& model) {
  std::vector<std::string> out;
  auto arch = model.find("architecture");
  if (arch == model.end() || !arch->is_object()) return out;
  if (auto list = arch->find("output_modalities"); list != arch->end() && list->is_array()) {
    for (const auto& m : *list)
      if (m.is_string()) out.push_back(m);
    return out;
  }
  // Older answers only have "modality": "text+image->text".
  if (auto modality = arch->find("modality"); modality != arch->end() && modality->is_string()) {
    std::string text = *modality;
    size_t arrow = text.find("->");
    if (arrow == std::string::npos) return out;
    std::string outputs = text.substr(arrow + 2);
    // Splits the part after the arrow at each plus sign: "text->text+image" gives "text" and
    // "image". Empty items are dropped, and the last item ends the loop through the npos test.
    for (size_t start = 0; start <= outputs.size();) {
      size_t plus = outputs.find('+', start);
      std::string item =
          outputs.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
      if (!item.empty()) out.push_back(item);
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
  }
  return out;
}

// Works byte by byte. The lambda takes unsigned char because tolower is undefined for the negative
// values a plain char can hold in UTF-8 text.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

json ModelInfo::to_json() const {
  return {{"id", id},
          {"name", name},
          {"is_free", is_free},
          {"cost_input_per_million", cost_input_per_million},
          {"output_modalities", output_modalities},
          {"is_moderated", is_moderated}};
}

// An empty list counts as 0, so callers can tell a provider without models from an answer they
// cannot read.
long long count_models(const json& reply) {
  if (reply.is_array()) return static_cast<long long>(reply.size());
  if (reply.is_object()) {
    if (auto data = reply.find("data"); data != reply.end() && data->is_array())
      return static_cast<long long>(data->size());
    if (auto models = reply.find("models"); models != reply.end() && models->is_array())
      return static_cast<long long>(models->size());  // Ollama's native shape
  }
  return -1;
}

std::vector<ModelInfo> map_openrouter_models(const json& reply) {
  std::vector<ModelInfo> out;
  const json* data = reply.is_object() && reply.contains("data") ? &reply["data"] : &reply;
  if (!data->is_array()) return out;
  std::set<std::string> seen;
  for (const auto& item : *data) {
    if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) continue;
    ModelInfo m;
    m.id = item["id"];
    // Entries with an empty id are skipped, and the first of several entries with the same id
    // wins.
    if (m.id.empty() || !seen.insert(m.id).second) continue;
    m.name =
        item.contains("name") && item["name"].is_string() ? item["name"].get<std::string>() : m.id;
    const json pricing = item.value("pricing", json::object());
    m.input_price = per_million(pricing, "prompt");
    m.output_price = per_million(pricing, "completion");
    // An unknown price shows as 0 here; input_price keeps unknown and free apart.
    m.cost_input_per_million = m.input_price.value_or(0);
    // An absent price does not compare equal to 0.0, so without the ":free" suffix both prices
    // must be known and zero.
    m.is_free = m.id.ends_with(":free") || (m.input_price == 0.0 && m.output_price == 0.0);
    m.output_modalities = modalities_of(item);
    if (auto top = item.find("top_provider"); top != item.end() && top->is_object()) {
      if (auto moderated = top->find("is_moderated");
          moderated != top->end() && moderated->is_boolean())
        m.is_moderated = *moderated;
    }
    out.push_back(std::move(m));
  }
  // Ignores case in names; the id breaks ties so that the order does not depend on the order of
  // the reply.
  std::stable_sort(out.begin(), out.end(), [](const ModelInfo& a, const ModelInfo& b) {
    auto la = lower(a.name), lb = lower(b.name);
    return la != lb ? la < lb : a.id < b.id;
  });
  return out;
}

// Both arguments are kept as references and must outlive the catalogue.
ModelCatalog::ModelCatalog(settings::SettingsStore& settings, const CallOptions& listing_options)
    : settings_(settings), options_(listing_options) {}

void ModelCatalog::invalidate() {
  std::lock_guard lock(mutex_);
  openrouter_.reset();
  failed_at_.reset();
  // Marks fetches already under way as outdated, so they can store neither an old list nor an old
  // failure.
  ++generation_;
}

// Restarts the cache lifetime and clears the failure mark, so a successful test also ends the
// retry wait.
void ModelCatalog::remember_openrouter(std::vector<ModelInfo> models) {
  std::lock_guard lock(mutex_);
  openrouter_ = std::move(models);
  fetched_at_ = std::chrono::steady_clock::now();
  failed_at_.reset();
}

// Returns the cached list while it is fresh and otherwise fetches. Nullopt means that OpenRouter
// cannot be called or that a fetch failed now or a moment ago. Since the lock is released for the
// request, two callers may fetch at the same time.
std::optional<std::vector<ModelInfo>> ModelCatalog::openrouter_models() {
  unsigned generation;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (openrouter_ && now - fetched_at_ < kCacheLifetime) return openrouter_;
    if (failed_at_ && now - *failed_at_ < kRetryAfterFailure) return std::nullopt;
    // Must be read before the settings are loaded: a change after this point then shows up as a
    // different number when the fetch ends.
    generation = generation_;
  }
  const settings::AppSettings s = settings_.load();
  const KeyLookup keys = stored_keys(settings_);
  auto endpoint = openrouter_endpoint(s, keys);
  // Not recorded as a failure, so the next call looks at the settings again without a wait.
  if (!endpoint) return std::nullopt;
  std::vector<ModelInfo> models;
  try {
    json reply = get_json(*endpoint, "/models", options_);
    // Without this check an unreadable reply would map to an empty list and be cached as a
    // success.
    if (count_models(reply) < 0)
      throw core::bad_gateway("the model list is not in the expected shape");
    models = map_openrouter_models(reply);
  } catch (const core::ApiError& e) {
    core::log_error("could not load the OpenRouter model list: {}", e.detail());
    std::lock_guard lock(mutex_);
    // A failure under the old settings must not delay the first attempt under new ones.
    if (generation == generation_) failed_at_ = std::chrono::steady_clock::now();
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  if (generation == generation_) {  // not stale: the settings did not change meanwhile
    openrouter_ = models;
    fetched_at_ = std::chrono::steady_clock::now();
  }
  // The caller gets the fetched list even when it was too late to be cached.
  return models;
}

std::vector<ModelInfo> ModelCatalog::list() {
  const auto router = openrouter_models();
  const settings::AppSettings s = settings_.load();
  const KeyLookup keys = stored_keys(settings_);

  std::vector<ModelInfo> out;
  std::set<std::string> seen;
  for (const auto& provider : s.providers) {
    // OpenRouter's own entry is skipped because its models are appended from the fetched list
    // below.
    if (provider.id == settings::kOpenRouterId || !provider_usable(provider, keys)) continue;
    const bool local = settings::is_local_url(provider.base_url);
    const std::string label = provider.label.empty() ? provider.id : provider.label;
    for (const auto& listed : provider.models) {
      std::string name = listed;
      // On an all-blank name the first erase removes everything, and the second then starts at
      // npos + 1, which is 0, so the name ends up empty and is skipped.
      name.erase(0, name.find_first_not_of(" \t"));
      name.erase(name.find_last_not_of(" \t") + 1);
      if (name.empty()) continue;
      ModelInfo m;
      m.id = provider.id + "/" + name;
      if (!seen.insert(m.id).second) continue;
      const ModelInfo* known = nullptr;
      if (router) {
        auto it = std::find_if(router->begin(), router->end(),
                               [&](const ModelInfo& r) { return r.id == m.id; });
        if (it != router->end()) known = &*it;
      }
      // Tested before the OpenRouter match, so a local model stays free even when a paid one has
      // the same id.
      if (local) {
        m.name = fmt::format("{}: {}", label, name);
        m.is_free = true;
        m.input_price = m.output_price = 0.0;
      } else if (known) {
        // Takes over the whole OpenRouter entry, with its display name, prices and modalities.
        m = *known;
      } else {
        m.name = fmt::format("{}: {}", label, name);
      }
      out.push_back(std::move(m));
    }
  }
  if (router) {
    // An id already listed through a provider keeps that earlier place and is not repeated.
    for (const auto& m : *router)
      if (seen.insert(m.id).second) out.push_back(m);
  }
  return out;
}

// Prices are per million tokens: 2000 prompt tokens at 0.5 and 1000 completion tokens at 1.5 give
// 2500 / 1e6, or 0.0025 dollars. Typed prices are consulted only when the model was routed to a
// provider directly.
std::optional<double> ModelCatalog::cost_usd(const RoutedModel& model, const TokenUsage& usage) {
  if (model.local) return 0.0;
  auto price = catalogue_price(model.model_id);
  if (!price && !model.provider_id.empty()) price = typed_price(model);
  if (!price) return std::nullopt;
  return (usage.prompt_tokens * price->input + usage.completion_tokens * price->output) / 1e6;
}

std::optional<settings::ModelPrice> ModelCatalog::catalogue_price(const std::string& model_id) {
  const auto router = openrouter_models();
  if (!router) return std::nullopt;
  auto it = std::find_if(router->begin(), router->end(),
                         [&](const ModelInfo& m) { return m.id == model_id; });
  // Half a price is treated as none, since a sum with one side missing would look like a full
  // cost.
  if (it == router->end() || !it->input_price || !it->output_price) return std::nullopt;
  return settings::ModelPrice{*it->input_price, *it->output_price};
}

std::optional<settings::ModelPrice> ModelCatalog::typed_price(const RoutedModel& model) const {
  const settings::AppSettings s = settings_.load();
  const settings::ProviderConfig* provider = s.provider(model.provider_id);
  if (!provider) return std::nullopt;
  // Typed prices are keyed by the name the provider is sent, not by the qualified id that
  // catalogue_price compares.
  auto it = provider->model_prices.find(model.provider_model);
  if (it == provider->model_prices.end()) return std::nullopt;
  return it->second;
}

}  // namespace tessaly::ai
