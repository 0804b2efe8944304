/*
 * Keeps the settings record as a JSON file and the provider keys apart from it in the secret
 * store, each key wrapped with the address it was given for. No settings are cached: each reader
 * goes back to the file through load(). The mutex covers the load, change and save steps of
 * update(), the key binding in start_up() and the listener list. start_up() has to run before keys
 * in the older bare form are usable, because api_key() turns away a key without an address.
 */
#include "settings/settings_store.hpp"

#include "core/atomic_file.hpp"
#include "core/dirs.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "settings/settings_patch.hpp"

namespace tessaly::settings {
namespace {

namespace fs = std::filesystem;

// Mode 0600: other users of the machine cannot read the file, whose addresses may carry a user
// name and password.
constexpr auto kPrivate = fs::perms::owner_read | fs::perms::owner_write;

/// Addresses compare without trailing slashes.
std::string_view without_slashes(std::string_view url) {
  while (url.ends_with('/')) url.remove_suffix(1);
  return url;
}

/// A key as kept in the secret store: with the address it was given for.
std::string bind_key(const std::string& key, const std::string& base_url) {
  return json{{"base_url", std::string(without_slashes(base_url))}, {"key", key}}.dump();
}

struct BoundKey {
  std::string key;
  std::optional<std::string> base_url;  // nullopt: stored before keys had addresses
};

// Anything but an object with both string members is taken whole as a bare key. A key of digits
// only parses as a JSON number and still ends up there.
std::optional<BoundKey> unbind_key(const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  json value = core::parse_json(*stored);
  if (value.is_object() && value.contains("key") && value["key"].is_string() &&
      value.contains("base_url") && value["base_url"].is_string())
    return BoundKey{value["key"].get<std::string>(), value["base_url"].get<std::string>()};
  return BoundKey{*stored, std::nullopt};
}

/// Every provider id with the address its key is sent to.
std::vector<std::pair<std::string, std::string>> key_addresses(const AppSettings& s) {
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back(std::string(kOpenRouterId), openrouter_base_url(s));
  // A provider record with the OpenRouter id is skipped; a second pair for that id would make
  // update() bind a typed key again, to the other address.
  for (const auto& p : s.providers)
    if (p.id != kOpenRouterId) out.emplace_back(p.id, p.base_url);
  return out;
}

}  // namespace

std::string mask_key(const std::string& key) {
  // Under 12 bytes, four visible characters would be more than a third of the key, so none are
  // shown.
  if (key.size() < 12) return "••••••••";
  return "••••••••" + key.substr(key.size() - 4);
}

SettingsStore::SettingsStore(fs::path file, std::unique_ptr<SecretStore> secrets)
    : file_(std::move(file)), secrets_(std::move(secrets)) {}

void SettingsStore::start_up() {
  core::sweep_temp_files(file_.parent_path());
  std::lock_guard lock(mutex_);
  const AppSettings s = load();
  for (const auto& [id, base_url] : key_addresses(s)) {
    // A provider with an empty address keeps its bare key unchanged, so a later start can still
    // bind it.
    auto stored = unbind_key(secrets_->get(id));
    // A key kept before keys had addresses belongs to the address it has been used with.
    if (stored && !stored->base_url && !base_url.empty())
      secrets_->set(id, bind_key(stored->key, base_url));
  }
}

AppSettings SettingsStore::load() const {
  auto text = core::read_file(file_);
  if (!text) return from_stored_json(json::object());
  json stored = core::parse_json(*text);
  if (stored.is_discarded())
    core::log_error("{} is not valid JSON; using defaults", file_.string());
  return from_stored_json(stored);
}

json SettingsStore::public_json() const {
  AppSettings s = load();
  json out = to_stored_json(s);
  auto openrouter = api_key(std::string(kOpenRouterId), openrouter_base_url(s));
  out["openrouter_api_key_set"] = openrouter.has_value();
  out["openrouter_api_key"] = openrouter ? mask_key(*openrouter) : "";
  for (auto& p : out["providers"]) {
    // The full address is copied before the masked one replaces it, since api_key() needs the
    // address the key was bound to.
    const std::string base_url = p["base_url"];
    auto key = api_key(p["id"].get<std::string>(), base_url);
    p["api_key_set"] = key.has_value();
    p["api_key"] = key ? mask_key(*key) : "";
    p["base_url"] = masked_url(base_url);
  }
  return out;
}

json SettingsStore::update(const json& patch) {
  // Listeners are copied under the lock and called after it is released, so a listener may itself
  // call update() or on_change() without deadlock.
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard lock(mutex_);
    AppSettings s = load();
    // A bad member throws here, before a secret or the file has been touched.
    const KeyChanges keys = apply_patch(s, patch);
    // Keys that lose their address go first, new keys only once their address is stored: a crash
    // in between loses a key, never sends one to an address it was not given for.
    for (const auto& id : keys.drop) secrets_->remove(id);
    save(s);
    for (const auto& [id, base_url] : key_addresses(s)) {
      auto typed = keys.typed.find(id);
      if (typed != keys.typed.end() && !base_url.empty())
        secrets_->set(id, bind_key(typed->second, base_url));
    }
    listeners = listeners_;
  }
  for (auto& listener : listeners) listener();
  return public_json();
}

std::optional<std::string> SettingsStore::api_key(const std::string& provider_id,
                                                  const std::string& base_url) const {
  auto stored = unbind_key(secrets_->get(provider_id));
  if (!stored || !stored->base_url || base_url.empty()) return std::nullopt;
  // A key bound to an address ending in "/v1/" is given out for "/v1" too; any other difference,
  // even in case, withholds it.
  if (without_slashes(*stored->base_url) != without_slashes(base_url)) return std::nullopt;
  return stored->key;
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
  // load() takes no lock, so the file has to be replaced whole for it to see either the old record
  // or the new one.
  core::write_file_atomic(file_, to_stored_json(settings).dump(2) + "\n", kPrivate);
}

}  // namespace tessaly::settings
