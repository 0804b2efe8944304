#pragma once
// The global settings service: the record on disk, its keys in a SecretStore, partial updates.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "settings/app_settings.hpp"
#include "settings/secret_store.hpp"

namespace tessaly::settings {

class SettingsStore {
 public:
  /// `file` is settings.json; keys go to `secrets`.
  SettingsStore(std::filesystem::path file, std::unique_ptr<SecretStore> secrets);

  /// Start-up housekeeping: removes temporary files a crash left beside the settings, and binds
  /// keys stored before keys had addresses to the address configured now.
  void start_up();

  AppSettings load() const;
  /// The whole record as the interface reads it: keys only as masks, with the `*_set` flags, and
  /// addresses without their user name and password.
  json public_json() const;
  /// Merges the members present in `patch` (validated first: 400/422, nothing stored on error)
  /// and returns public_json() of the stored result.
  json update(const json& patch);

  /// The stored key of a provider ("openrouter" for the OpenRouter key) when it was given for
  /// `base_url`; a key is never handed out for any other address.
  std::optional<std::string> api_key(const std::string& provider_id,
                                     const std::string& base_url) const;
  /// The folder new projects and series go into (the default vault when none is set).
  std::filesystem::path vault_root() const;

  /// Called after every successful update (model lists depend on keys and providers).
  void on_change(std::function<void()> listener);

 private:
  void save(const AppSettings& settings) const;

  std::filesystem::path file_;
  std::unique_ptr<SecretStore> secrets_;
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> listeners_;
};

/// The display form of a stored key: never more than its last four characters.
std::string mask_key(const std::string& key);

}  // namespace tessaly::settings
