/*
 * Keeps API keys behind one interface with two backings: the system keyring, or a JSON object in a
 * file that maps provider id to key. make_secret_store probes the keyring once and returns the
 * backing that fits, and no keys are copied between the two. Keyring errors are logged and become
 * an ApiError, while a key that does not exist is an ordinary empty result. The file backing
 * rereads its file on each call and guards it with a mutex.
 */
#include "settings/secret_store.hpp"

#include <libsecret/secret.h>

#include <cstdlib>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"

namespace tessaly::settings {
namespace {

using nlohmann::json;

// Items are found again by schema name and "provider" attribute, so changing either would leave
// keys already stored out of reach. The schema is static because the returned pointer outlives the
// call.
const SecretSchema* key_schema() {
  static const SecretSchema schema = {
      "app.tessaly.ApiKey",
      SECRET_SCHEMA_NONE,
      {{"provider", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// Frees the error on every way out, including the exception thrown by fail().
struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error) g_error_free(error);
  }
};

class KeyringSecrets : public SecretStore {
 public:
  std::optional<std::string> get(const std::string& id) override {
    ErrorHolder holder;
    gchar* value = secret_password_lookup_sync(key_schema(), nullptr, &holder.error, "provider",
                                               id.c_str(), nullptr);
    // The error has to be looked at first: libsecret also returns null when there is simply no
    // such key, and only the error tells the two apart.
    if (holder.error) fail("reading", holder.error);
    if (!value) return std::nullopt;
    std::string out(value);
    // The string was copied just above, as libsecret's buffer is gone after this call.
    secret_password_free(value);
    return out;
  }

  void set(const std::string& id, const std::string& key) override {
    ErrorHolder holder;
    std::string label = "Tessaly API key (" + id + ")";
    secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), key.c_str(),
                               nullptr, &holder.error, "provider", id.c_str(), nullptr);
    if (holder.error) fail("storing", holder.error);
  }

  void remove(const std::string& id) override {
    ErrorHolder holder;
    secret_password_clear_sync(key_schema(), nullptr, &holder.error, "provider", id.c_str(),
                               nullptr);
    // Only an error counts as failure. Clearing a key that does not exist sets none, so removing
    // twice does no harm.
    if (holder.error) fail("removing", holder.error);
  }

 private:
  // The library's message goes to the log, and the caller gets a general one.
  [[noreturn]] static void fail(const char* step, const GError* error) {
    core::log_error("keyring {} failed: {}", step, error->message);
    throw core::ApiError(500, "The system keyring could not be used for the API key.");
  }
};

class FileSecrets : public SecretStore {
 public:
  explicit FileSecrets(std::filesystem::path file) : file_(std::move(file)) {}

  std::optional<std::string> get(const std::string& id) override {
    std::lock_guard lock(mutex_);
    json all = load();
    auto it = all.find(id);
    if (it == all.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  }

  void set(const std::string& id, const std::string& key) override {
    // The lock spans load, change and save. With a shorter one, two calls could load the same
    // object and the later save would undo the earlier one.
    std::lock_guard lock(mutex_);
    json all = load();
    all[id] = key;
    save(all);
  }

  void remove(const std::string& id) override {
    std::lock_guard lock(mutex_);
    json all = load();
    // erase returns the number of members removed, so an unknown id causes no write.
    if (all.erase(id)) save(all);
  }

 private:
  json load() const {
    auto text = core::read_file(file_);
    if (!text) return json::object();
    json parsed = core::parse_json(*text);
    return parsed.is_object() ? parsed : json::object();
  }

  void save(const json& all) const {
    core::write_file_atomic(
        file_, all.dump(2),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  std::filesystem::path file_;
  std::mutex mutex_;
};

bool keyring_reachable() {
  // Without a session bus libsecret would try to autolaunch one; a headless machine has none.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return false;
  ErrorHolder holder;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &holder.error);
  if (!service) return false;
  g_object_unref(service);
  // The service object can exist without a daemon behind it; a lookup proves it answers.
  ErrorHolder probe;
  gchar* value = secret_password_lookup_sync(key_schema(), nullptr, &probe.error, "provider",
                                             "__probe__", nullptr);
  if (value) secret_password_free(value);
  // Finding no key under the probe's name is the expected outcome and still counts as reachable;
  // only an error sends the keys to the file.
  return probe.error == nullptr;
}

}  // namespace

std::unique_ptr<SecretStore> make_secret_store(const std::filesystem::path& fallback_file) {
  if (keyring_reachable()) return std::make_unique<KeyringSecrets>();
  core::log_info("no Secret Service on the session bus; API keys go to a 0600 file");
  return make_file_secret_store(fallback_file);
}

std::unique_ptr<SecretStore> make_file_secret_store(const std::filesystem::path& file) {
  return std::make_unique<FileSecrets>(file);
}

}  // namespace tessaly::settings
