/*
 * Checks a partial settings update and writes it into the record member by member; a member the
 * patch leaves out keeps its value. Key changes are not carried out here but returned as two
 * collections, ids to drop and keys typed, for the caller to apply. Bad input throws at the first
 * problem, when earlier members have already been changed, so a record passed in must not be used
 * after a throw. Providers come before the separate key members, because those override what the
 * provider cards said about keys.
 */
#include "settings/settings_patch.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"

namespace tessaly::settings {
namespace {

using core::unprocessable;

template <typename List>
bool one_of(const List& list, std::string_view value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Compares exactly, including case, and lists the choices on refusal, as in "'theme' must be one
// of: dark, light."
void require_one_of(std::string_view key, const std::string& value,
                    std::initializer_list<std::string_view> allowed) {
  if (one_of(allowed, value)) return;
  std::string list;
  for (auto item : allowed) list += (list.empty() ? "" : ", ") + std::string(item);
  throw unprocessable(fmt::format("'{}' must be one of: {}.", key, list));
}

// The result replaces the whole stored routing, so a phase missing from the patch loses its
// setting.
json checked_routing(const std::map<std::string, std::string>& routing) {
  json out = json::object();
  for (const auto& [phase, choice] : routing) {
    if (!is_routable_phase(phase))
      throw unprocessable(fmt::format("'model_routing' has no phase '{}'.", phase));
    if (!is_routing_choice(choice))
      throw unprocessable(fmt::format(
          "'model_routing' may set the phase '{}' to \"writer\", \"critic\" or \"\" only.", phase));
    out[phase] = choice;
  }
  return out;
}

void check_base_url(const std::string& id, const std::string& url) {
  // A blank address is allowed; for OpenRouter it means the public one.
  if (url.empty()) return;
  bool https = url.starts_with("https://");
  bool http = url.starts_with("http://");
  if (!https && !http)
    throw core::bad_request(
        fmt::format("The address of provider '{}' must start with https://.", id));
  if (http && !is_local_url(url))
    throw core::bad_request(fmt::format(
        "The address of provider '{}' must use https:// unless it is on this machine.", id));
  // A mask still present here did not match the stored address, for instance because the host was
  // edited. Saving it would put the mask in place of the real credentials.
  if (url.find(kUrlCredentialMask) != std::string::npos)
    throw core::bad_request(
        fmt::format("Type the user name and password in the address of provider '{}' again.", id));
}

/// The address as sent, with the stored credentials put back when the interface sent the masked
/// form of the stored address unchanged.
std::string incoming_url(const json& item, const std::string& where, const ProviderConfig* before) {
  std::string url = core::trimmed(core::optional_string(item, "base_url", where).value_or(""));
  while (url.ends_with('/')) url.pop_back();
  if (before && url == masked_url(before->base_url)) return before->base_url;
  return url;
}

constexpr size_t kMaxPricedModels = 500;

/// The prices typed in a provider's card: {"model": {"input": 2.5, "output": 10}}, dollars per
/// million tokens, both figures required and neither negative.
/// A provider sent without them keeps the prices it had.
std::map<std::string, ModelPrice> incoming_prices(const json& item, const std::string& where,
                                                  const ProviderConfig* before) {
  std::map<std::string, ModelPrice> out;
  const json* prices = core::optional_object(item, "model_prices", where);
  // Leaving the member out differs from sending an empty object, which clears the prices.
  if (!prices) return before ? before->model_prices : out;
  const std::string field = core::field_name(where, "model_prices");
  if (prices->size() > kMaxPricedModels)
    throw unprocessable(fmt::format("'{}' lists more than {} models.", field, kMaxPricedModels));
  for (const auto& [model, price] : prices->items()) {
    const std::string name = core::trimmed(model);
    const std::string at = fmt::format("{}.{}", field, model);
    if (name.empty() || !price.is_object())
      throw unprocessable(fmt::format(
          "'{}' must name each model with its input and output price per million tokens.", field));
    auto input = core::nullable_amount(price, "input", at);
    auto output = core::nullable_amount(price, "output", at);
    // This tests whether the figures are present, not their size, so a price of 0 is accepted.
    if (!input || !output)
      throw unprocessable(
          fmt::format("The field '{}' needs both an input and an output price.", at));
    // Names are stored trimmed, so two that differ only in outer spaces end up as one entry.
    out[name] = {*input, *output};
  }
  return out;
}

// The list sent is the complete new list, not a set of additions. It is built aside because
// `before` points into s.providers, which must stay untouched until the last step.
void apply_providers(AppSettings& s, const std::vector<json>& items, KeyChanges& keys) {
  std::vector<ProviderConfig> providers;
  for (size_t i = 0; i < items.size(); ++i) {
    const json& item = items[i];
    const std::string where = fmt::format("providers[{}]", i);
    ProviderConfig p;
    p.id = core::require_string(item, "id", where);
    // Only the entries already accepted are compared, which is enough to catch the second of two
    // equal ids.
    if (p.id.empty() || std::any_of(providers.begin(), providers.end(),
                                    [&](const ProviderConfig& other) { return other.id == p.id; }))
      throw unprocessable("Each provider needs its own non-empty 'id'.");
    const ProviderConfig* before = s.provider(p.id);
    p.label = core::optional_string(item, "label", where).value_or(p.id);
    p.base_url = incoming_url(item, where, before);
    check_base_url(p.id, p.base_url);
    // Unlike prices, models left out of an entry are not carried over: the list becomes empty.
    p.models =
        core::optional_string_list(item, "models", where).value_or(std::vector<std::string>{});
    p.model_prices = incoming_prices(item, where, before);
    const std::string typed =
        core::trimmed(core::optional_string(item, "api_key", where).value_or(""));
    // A key never follows its provider to a new address.
    if (before && before->base_url != p.base_url) keys.drop.insert(p.id);
    // With a new address and a new key in one patch, the id stands in both `drop` and `typed`.
    // Drops therefore have to be carried out before typed keys are stored, or the new key would be
    // lost.
    if (!typed.empty()) keys.typed[p.id] = typed;
    providers.push_back(std::move(p));
  }
  // A provider taken off the list takes its key with it.
  for (const auto& old : s.providers) {
    if (std::none_of(providers.begin(), providers.end(),
                     [&](const ProviderConfig& p) { return p.id == old.id; }))
      keys.drop.insert(old.id);
  }
  s.providers = std::move(providers);
}

}  // namespace

KeyChanges apply_patch(AppSettings& s, const json& patch) {
  KeyChanges keys;
  auto text = [&](const char* key, std::string& out) {
    if (auto v = core::optional_string(patch, key)) out = *v;
  };
  auto choice = [&](const char* key, std::string& out,
                    std::initializer_list<std::string_view> allowed) {
    if (auto v = core::optional_string(patch, key)) {
      require_one_of(key, *v, allowed);
      out = *v;
    }
  };
  auto list = [&](const char* key, std::vector<std::string>& out) {
    if (auto v = core::optional_string_list(patch, key)) out = std::move(*v);
  };

  text("default_model", s.default_model);
  if (auto v = core::optional_string(patch, "vault_root")) {
    std::string root = core::trimmed(*v);
    // JSON strings can carry a NUL, and system calls would end the path there.
    if (root.find('\0') != std::string::npos)
      throw core::bad_request("The project folder may not contain NUL characters.");
    // The home folder is expanded for this test only; the path is stored as typed. "~/Books"
    // passes, "Books" is refused, and an empty value is allowed.
    if (!root.empty() && !core::expand_home(root).is_absolute())
      throw core::bad_request(
          "The project folder must be a full path, such as ~/Documents/Tessaly.");
    s.vault_root = root;
  }
  text("writer_model", s.writer_model);
  text("critic_model", s.critic_model);
  for (auto [key, member] : {std::pair{"author_name", &AppSettings::author_name},
                             std::pair{"pen_name", &AppSettings::pen_name},
                             std::pair{"author_contact", &AppSettings::author_contact}})
    if (auto v = core::optional_string(patch, key)) s.*member = core::trimmed(*v);
  choice("cost_tier", s.cost_tier, {"free", "budget", "standard", "premium"});
  choice("content_mode", s.content_mode, {"general", "mature", "explicit"});
  choice("writing_skill_level", s.writing_skill_level,
         {"newbie", "beginner", "novice", "amateur", "experienced", "fulltime", "professional"});
  choice("theme", s.theme, {"dark", "light"});
  choice("ui_scale", s.ui_scale, {"default", "larger", "larger_plus", "largest"});
  if (auto v = core::optional_bool(patch, "text_only_filter")) s.text_only_filter = *v;
  if (auto v = core::optional_integer(patch, "day_rollover_hour")) {
    // The range is checked on the wider integer, before the cast to int could change the value.
    if (*v < 0 || *v > 23) throw unprocessable("'day_rollover_hour' must be an hour from 0 to 23.");
    s.day_rollover_hour = static_cast<int>(*v);
  }
  // contains() separates a member left out, which keeps the budget, from an explicit null.
  if (patch.contains("ai_monthly_budget_usd"))  // null clears it
    s.ai_monthly_budget_usd = core::nullable_amount(patch, "ai_monthly_budget_usd");
  list("starred_models", s.starred_models);
  list("model_allowlist", s.model_allowlist);
  list("model_blocklist", s.model_blocklist);
  if (auto modes = core::optional_string_list_map(patch, "model_content_modes"))
    s.model_content_modes = std::move(*modes);
  if (auto routing = core::optional_string_map(patch, "model_routing"))
    s.model_routing = checked_routing(*routing);
  if (auto items = core::optional_object_list(patch, "providers")) apply_providers(s, *items, keys);
  if (auto v = core::optional_string(patch, "openrouter_api_key")) {
    std::string key = core::trimmed(*v);
    // This replaces a key typed in the OpenRouter card of the same patch. A blank value is ignored
    // and does not remove the stored key.
    if (!key.empty()) keys.typed[std::string(kOpenRouterId)] = key;
  }
  // Must stay after both places that fill keys.typed, or a key added later would escape the erase.
  if (auto ids = core::optional_string_list(patch, "remove_api_keys")) {
    for (const auto& id : *ids) {
      keys.drop.insert(id);
      keys.typed.erase(id);  // removing wins over a key typed in the same write
    }
  }
  return keys;
}

}  // namespace tessaly::settings
