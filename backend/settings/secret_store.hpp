#pragma once
// Where API keys live: the OS keyring (Secret Service through libsecret) or, where no Secret
// Service runs, a 0600 file beside the settings. Keys are named by provider id.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tessaly::settings {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual std::optional<std::string> get(const std::string& provider_id) = 0;
  virtual void set(const std::string& provider_id, const std::string& key) = 0;
  virtual void remove(const std::string& provider_id) = 0;
};

/// The keyring when a Secret Service answers on the session bus, else the file.
std::unique_ptr<SecretStore> make_secret_store(const std::filesystem::path& fallback_file);
std::unique_ptr<SecretStore> make_file_secret_store(const std::filesystem::path& file);

}  // namespace tessaly::settings
