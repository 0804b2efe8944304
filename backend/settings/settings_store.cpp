#include "settings/settings_store.hpp"

#include <algorithm>
#include <array>
#include <set>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/dirs.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"

namespace tessaly::settings {
namespace {

namespace fs = std::filesystem;
using core::unprocessable;

constexpr auto kPrivate = fs::perms::owner_read | fs::perms::owner_write;

void require_one_of(const std::string& key, const std::string& value,
                    std::initializer_list<std::string_view> allowed) {
  if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return;
  std::string list;
  for (auto item : allowed) list += (list.empty() ? "" : ", ") + std::string(item);
  throw unprocessable(fmt::format("'{}' must be one of: {}.", key, list));
}

std::vector<std::string> string_list(const json& patch, const char* key) {
  return *core::optional_string_list(patch, key);
}

void check_base_url(const std::string& id, const std::string& url) {
  if (url.empty()) return;
  bool https = url.starts_with("https://");
  bool http = url.starts_with("http://");
  if (!https && !http)
    throw core::bad_request(fmt::format("The address of provider '{}' must start with https://.", id));
  if (http && !is_local_url(url))
    throw core::bad_request(fmt::format(
        "The address of provider '{}' must use https:// unless it is on this machine.", id));
}

struct KeyChange {
  std::string provider_id;
  std::optional<std::string> new_key;  // nullopt: remove the stored key
};

/// Validates and applies the members of `patch` to `s`; returns the key changes to make once the
/// record is stored.
std::vector<KeyChange> merge(AppSettings& s, const json& patch) {
  std::vector<KeyChange> keys;
  auto text = [&](const char* key, std::string& out) {
    if (auto v = core::optional_string(patch, key)) out = *v;
  };
  text("default_model", s.default_model);
  if (auto v = core::optional_string(patch, "vault_root")) {
    std::string root = core::trimmed(*v);
    if (!root.empty() && !core::expand_home(root).is_absolute())
      throw core::bad_request("The project folder must be a full path, such as ~/Documents/Tessaly.");
    s.vault_root = root;
  }
  text("writer_model", s.writer_model);
  text("critic_model", s.critic_model);
  if (auto v = core::optional_string(patch, "cost_tier")) {
    require_one_of("cost_tier", *v, {"free", "budget", "standard", "premium"});
    s.cost_tier = *v;
  }
  if (auto v = core::optional_string(patch, "content_mode")) {
    require_one_of("content_mode", *v, {"general", "mature", "explicit"});
    s.content_mode = *v;
  }
  if (auto v = core::optional_string(patch, "writing_skill_level")) {
    require_one_of("writing_skill_level", *v,
                   {"newbie", "beginner", "novice", "amateur", "experienced", "fulltime", "professional"});
    s.writing_skill_level = *v;
  }
  if (auto v = core::optional_string(patch, "theme")) {
    require_one_of("theme", *v, {"dark", "light"});
    s.theme = *v;
  }
  if (auto v = core::optional_string(patch, "ui_scale")) {
    require_one_of("ui_scale", *v, {"default", "larger", "larger_plus", "largest"});
    s.ui_scale = *v;
  }
  if (auto v = core::optional_bool(patch, "text_only_filter")) s.text_only_filter = *v;
  if (auto v = core::optional_integer(patch, "day_rollover_hour")) {
    if (*v < 0 || *v > 23) throw unprocessable("'day_rollover_hour' must be an hour from 0 to 23.");
    s.day_rollover_hour = static_cast<int>(*v);
  }
  if (patch.contains("starred_models")) s.starred_models = string_list(patch, "starred_models");
  if (patch.contains("model_allowlist")) s.model_allowlist = string_list(patch, "model_allowlist");
  if (patch.contains("model_blocklist")) s.model_blocklist = string_list(patch, "model_blocklist");
  if (auto it = patch.find("model_content_modes"); it != patch.end() && !it->is_null()) {
    if (!it->is_object()) throw unprocessable("'model_content_modes' must map model ids to lists of modes.");
    std::map<std::string, std::vector<std::string>> modes;
    for (const auto& [model, list] : it->items())
      modes[model] = *core::optional_string_list(json{{"model_content_modes", list}}, "model_content_modes");
    s.model_content_modes = std::move(modes);
  }
  if (auto it = patch.find("model_routing"); it != patch.end() && !it->is_null()) {
    if (!it->is_object()) throw unprocessable("'model_routing' must be an object.");
    s.model_routing = *it;
  }

  if (auto it = patch.find("providers"); it != patch.end() && !it->is_null()) {
    if (!it->is_array()) throw unprocessable("'providers' must be a list.");
    std::vector<ProviderConfig> providers;
    std::set<std::string> seen;
    for (const auto& item : *it) {
      if (!item.is_object()) throw unprocessable("Each provider must be an object.");
      ProviderConfig p;
      p.id = core::require_string(item, "id");
      if (p.id.empty() || !seen.insert(p.id).second)
        throw unprocessable("Each provider needs its own non-empty 'id'.");
      p.label = core::optional_string(item, "label").value_or(p.id);
      p.base_url = core::optional_string(item, "base_url").value_or("");
      while (p.base_url.ends_with('/')) p.base_url.pop_back();
      check_base_url(p.id, p.base_url);
      p.models = core::optional_string_list(item, "models").value_or(std::vector<std::string>{});
      auto typed_key = core::optional_string(item, "api_key").value_or("");
      const ProviderConfig* before = s.provider(p.id);
      if (!typed_key.empty()) {
        keys.push_back({p.id, typed_key});
      } else if (before && before->base_url != p.base_url) {
        keys.push_back({p.id, std::nullopt});  // a key must not follow its provider to a new address
      }
      providers.push_back(std::move(p));
    }
    s.providers = std::move(providers);
  }
  if (auto v = core::optional_string(patch, "openrouter_api_key")) {
    std::string key = core::trimmed(*v);
    if (!key.empty()) keys.push_back({std::string(kOpenRouterId), key});
  }
  if (patch.contains("remove_api_keys")) {
    for (auto& id : string_list(patch, "remove_api_keys")) keys.push_back({id, std::nullopt});
  }
  return keys;
}

}  // namespace

std::string mask_key(const std::string& key) {
  if (key.size() < 12) return "••••••••";
  return "••••••••" + key.substr(key.size() - 4);
}

SettingsStore::SettingsStore(fs::path file, std::unique_ptr<SecretStore> secrets)
    : file_(std::move(file)), secrets_(std::move(secrets)) {}

AppSettings SettingsStore::load() const {
  auto text = core::read_file(file_);
  if (!text) return from_stored_json(json::object());
  json stored = json::parse(*text, nullptr, false);
  if (stored.is_discarded()) core::log_error("{} is not valid JSON; using defaults", file_.string());
  return from_stored_json(stored);
}

json SettingsStore::public_json() const {
  AppSettings s = load();
  json out = to_stored_json(s);
  auto openrouter = secrets_->get(std::string(kOpenRouterId));
  out["openrouter_api_key_set"] = openrouter.has_value();
  out["openrouter_api_key"] = openrouter ? mask_key(*openrouter) : "";
  for (auto& p : out["providers"]) {
    auto key = secrets_->get(p["id"].get<std::string>());
    p["api_key_set"] = key.has_value();
    p["api_key"] = key ? mask_key(*key) : "";
  }
  return out;
}

json SettingsStore::update(const json& patch) {
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard lock(mutex_);
    AppSettings s = load();
    std::vector<KeyChange> keys = merge(s, patch);
    save(s);
    for (const auto& change : keys) {
      if (change.new_key) {
        secrets_->set(change.provider_id, *change.new_key);
      } else {
        secrets_->remove(change.provider_id);
      }
    }
    listeners = listeners_;
  }
  for (auto& listener : listeners) listener();
  return public_json();
}

std::optional<std::string> SettingsStore::api_key(const std::string& provider_id) const {
  return secrets_->get(provider_id);
}

fs::path SettingsStore::vault_root() const {
  std::string root = load().vault_root;
  if (root.empty()) return core::default_vault();
  return core::expand_home(root);
}

void SettingsStore::on_change(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void SettingsStore::save(const AppSettings& settings) const {
  core::write_file_atomic(file_, to_stored_json(settings).dump(2) + "\n", kPrivate);
}

}  // namespace tessaly::settings
