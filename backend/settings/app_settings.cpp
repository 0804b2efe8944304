/*
 * Turns the settings record into JSON for storage and back, and answers questions about provider
 * addresses and model routing. Loading begins with a record full of defaults and overwrites what
 * has a usable shape, so one bad entry costs that entry and not the whole record. The writer and
 * the reader name the members separately, so a new member has to be added to both or it is lost on
 * the next load. The address helpers work on the text alone, without looking up a host, and take
 * the last "@" before the first "/", "?" or "#" as the end of the credentials.
 */
#include "settings/app_settings.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

namespace tessaly::settings {
namespace {

// The conversion finishes before the assignment, so when it throws, the value already in `out`
// stays. Callers therefore pass a member that already holds its default.
template <typename T>
void read_member(const json& stored, const char* key, T& out) {
  auto it = stored.find(key);
  if (it == stored.end()) return;
  try {
    out = it->get<T>();
  } catch (const json::exception&) {
    // A hand-edited file with a wrong type keeps the default for that member.
  }
}

constexpr std::string_view kOpenRouterDefaultUrl = "https://openrouter.ai/api/v1";
// Both the loading of a stored record and the checking of a patch consult this list through
// is_routable_phase, so a phase added here is accepted in both places. The spelling must match
// exactly.
constexpr std::string_view kRoutablePhases[] = {"bible",     "voice",      "editorial_lock",
                                                "architect", "writer",     "critics",
                                                "editorial", "adversarial"};
constexpr std::string_view kRoutingChoices[] = {"writer", "critic", ""};

/// Where the "user:password@" part of an address lies: [begin, end) including the "@"; an empty
/// range when there is none.
std::pair<size_t, size_t> credentials_of(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {0, 0};
  size_t begin = scheme + 3;
  size_t end = url.find_first_of("/?#", begin);
  std::string_view authority =
      url.substr(begin, end == std::string_view::npos ? url.npos : end - begin);
  size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return {0, 0};
  return {begin, begin + at + 1};
}

// Keeps the valid pairs and silently drops the others, where a patch with the same content would
// be refused.
json stored_routing(const json& stored) {
  json out = json::object();
  if (!stored.is_object()) return out;
  for (const auto& [phase, choice] : stored.items()) {
    // The string test has to come before get_ref, which throws on any other type, and nothing here
    // would catch that.
    if (is_routable_phase(phase) && choice.is_string() &&
        is_routing_choice(choice.get_ref<const std::string&>()))
      out[phase] = choice;
  }
  return out;
}

/// A stored price is kept only when both figures are real amounts.
std::map<std::string, ModelPrice> stored_prices(const json& provider) {
  std::map<std::string, ModelPrice> out;
  auto it = provider.find("model_prices");
  if (it == provider.end() || !it->is_object()) return out;
  // Gives no value for a missing, non-numeric or negative figure. Zero passes, so a free model can
  // be priced.
  auto amount = [](const json& price, const char* key) -> std::optional<double> {
    auto member = price.find(key);
    if (member == price.end() || !member->is_number()) return std::nullopt;
    const double value = member->get<double>();
    return std::isfinite(value) && value >= 0 ? std::optional(value) : std::nullopt;
  };
  for (const auto& [model, price] : it->items()) {
    if (model.empty() || !price.is_object()) continue;
    auto input = amount(price, "input");
    auto output = amount(price, "output");
    // A price with only one usable figure is left out altogether: {"input": 2.5} alone adds
    // nothing, rather than an output price of 0.
    if (input && output) out[model] = {*input, *output};
  }
  return out;
}

std::string host_of(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // A bracketed IPv6 host has to be handled before the cut at ":", which would otherwise stop
  // inside the address.
  if (rest.starts_with("[")) return std::string(rest.substr(1, rest.find(']') - 1));
  return std::string(rest.substr(0, rest.find(':')));
}

}  // namespace

// The pointer leads into the `providers` vector and dangles once that vector is changed or
// replaced. Null means no provider has this id.
const ProviderConfig* AppSettings::provider(std::string_view id) const {
  auto it = std::find_if(providers.begin(), providers.end(),
                         [&](const ProviderConfig& p) { return p.id == id; });
  return it == providers.end() ? nullptr : &*it;
}

std::vector<ProviderConfig> default_providers() {
  return {
      {"openrouter", "OpenRouter", std::string(kOpenRouterDefaultUrl), {}},
      {"openai", "OpenAI", "https://api.openai.com/v1", {}},
      {"anthropic", "Anthropic", "https://api.anthropic.com/v1", {}},
      {"deepseek", "DeepSeek", "https://api.deepseek.com/v1", {}},
      {"google", "Google", "https://generativelanguage.googleapis.com/v1beta/openai", {}},
      {"glm", "GLM (Zhipu)", "https://open.bigmodel.cn/api/paas/v4", {}},
      {"qwen", "Qwen (DashScope)", "https://dashscope-intl.aliyuncs.com/compatible-mode/v1", {}},
      {"lmstudio", "LM Studio", "http://localhost:1234/v1", {}},
      {"ollama", "Ollama", "http://localhost:11434/v1", {}},
  };
}

// Member names here must match those from_stored_json looks up, because an unknown name is simply
// ignored on loading.
json to_stored_json(const AppSettings& s) {
  json providers = json::array();
  for (const auto& p : s.providers) {
    json prices = json::object();
    for (const auto& [model, price] : p.model_prices)
      prices[model] = {{"input", price.input}, {"output", price.output}};
    providers.push_back({{"id", p.id},
                         {"label", p.label},
                         {"base_url", p.base_url},
                         {"models", p.models},
                         {"model_prices", std::move(prices)}});
  }
  // An unset budget is written as null, which the reader does not take for a number and so leaves
  // unset. A budget of 0 is a number and survives the round trip.
  return {
      {"default_model", s.default_model},
      {"cost_tier", s.cost_tier},
      {"text_only_filter", s.text_only_filter},
      {"starred_models", s.starred_models},
      {"content_mode", s.content_mode},
      {"model_allowlist", s.model_allowlist},
      {"model_blocklist", s.model_blocklist},
      {"model_content_modes", s.model_content_modes},
      {"vault_root", s.vault_root},
      {"writing_skill_level", s.writing_skill_level},
      {"day_rollover_hour", s.day_rollover_hour},
      {"providers", providers},
      {"writer_model", s.writer_model},
      {"critic_model", s.critic_model},
      {"model_routing", s.model_routing},
      {"theme", s.theme},
      {"ui_scale", s.ui_scale},
      {"author_name", s.author_name},
      {"pen_name", s.pen_name},
      {"author_contact", s.author_contact},
      {"ai_monthly_budget_usd",
       s.ai_monthly_budget_usd ? json(*s.ai_monthly_budget_usd) : json(nullptr)},
  };
}

AppSettings from_stored_json(const json& stored) {
  AppSettings s;
  // Set before the first return, so a stored value that is not an object still yields the default
  // providers.
  s.providers = default_providers();
  if (!stored.is_object()) return s;
  read_member(stored, "default_model", s.default_model);
  read_member(stored, "cost_tier", s.cost_tier);
  read_member(stored, "text_only_filter", s.text_only_filter);
  read_member(stored, "starred_models", s.starred_models);
  read_member(stored, "content_mode", s.content_mode);
  read_member(stored, "model_allowlist", s.model_allowlist);
  read_member(stored, "model_blocklist", s.model_blocklist);
  read_member(stored, "model_content_modes", s.model_content_modes);
  read_member(stored, "vault_root", s.vault_root);
  read_member(stored, "writing_skill_level", s.writing_skill_level);
  read_member(stored, "day_rollover_hour", s.day_rollover_hour);
  read_member(stored, "writer_model", s.writer_model);
  read_member(stored, "critic_model", s.critic_model);
  read_member(stored, "theme", s.theme);
  read_member(stored, "ui_scale", s.ui_scale);
  read_member(stored, "author_name", s.author_name);
  read_member(stored, "pen_name", s.pen_name);
  read_member(stored, "author_contact", s.author_contact);
  // Tested by hand rather than through read_member, so that a negative figure also counts as no
  // budget.
  if (auto it = stored.find("ai_monthly_budget_usd");
      it != stored.end() && it->is_number() && it->get<double>() >= 0)
    s.ai_monthly_budget_usd = it->get<double>();
  if (auto it = stored.find("model_routing"); it != stored.end())
    s.model_routing = stored_routing(*it);
  if (auto it = stored.find("providers"); it != stored.end() && it->is_array()) {
    // A stored list replaces the defaults instead of adding to them, so a provider the author
    // removed does not come back. An empty list stays empty.
    s.providers.clear();
    for (const auto& item : *it) {
      if (!item.is_object()) continue;
      ProviderConfig p;
      read_member(item, "id", p.id);
      read_member(item, "label", p.label);
      read_member(item, "base_url", p.base_url);
      read_member(item, "models", p.models);
      p.model_prices = stored_prices(item);
      // An entry whose id is missing, empty or not a string is dropped, since lookups go by id.
      if (!p.id.empty()) s.providers.push_back(std::move(p));
    }
  }
  return s;
}

bool is_local_url(std::string_view url) {
  std::string host = host_of(url);
  return host == "localhost" || host.starts_with("127.") || host == "::1";
}

// The public address is used both when the provider is off the list and when its address was left
// blank.
std::string openrouter_base_url(const AppSettings& settings) {
  const ProviderConfig* configured = settings.provider(kOpenRouterId);
  if (configured && !configured->base_url.empty()) return configured->base_url;
  return std::string(kOpenRouterDefaultUrl);
}

std::string masked_url(std::string_view url) {
  auto [begin, end] = credentials_of(url);
  if (begin == end) return std::string(url);
  return fmt::format("{}{}@{}", url.substr(0, begin), kUrlCredentialMask, url.substr(end));
}

bool is_routable_phase(std::string_view phase) {
  return std::find(std::begin(kRoutablePhases), std::end(kRoutablePhases), phase) !=
         std::end(kRoutablePhases);
}

bool is_routing_choice(std::string_view choice) {
  return std::find(std::begin(kRoutingChoices), std::end(kRoutingChoices), choice) !=
         std::end(kRoutingChoices);
}

}  // namespace tessaly::settings
