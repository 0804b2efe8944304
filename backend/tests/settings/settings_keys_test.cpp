// Keys belong to the address they were given for: never sent anywhere else, gone with their
// provider, and never left behind in temporary files.
#include <gtest/gtest.h>

#include "core/json_fields.hpp"
#include "settings/secret_store.hpp"
#include "settings/settings_store.hpp"
#include "settings/settings_fixture.hpp"
#include "support/test_service.hpp"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;

json without(json providers, const std::string& id) {
  json kept = json::array();
  for (auto& p : providers)
    if (p["id"] != id) kept.push_back(p);
  return kept;
}

const json& provider_in(const json& settings, const std::string& id) {
  for (const auto& p : settings["providers"])
    if (p["id"] == id) return p;
  throw std::runtime_error("no provider " + id);
}

TEST(SettingsKeys, ARemovedProviderTakesItsKeyAndComesBackWithout) {
  TestService service;
  json providers = service.get("/api/settings").body["providers"];
  ASSERT_EQ(service
                .put("/api/settings",
                     {{"providers",
                       providers_with(providers, "openai", {{"api_key", "sk-openai-1234567890"}})}})
                .status,
            200);
  ASSERT_EQ(service.put("/api/settings", {{"providers", without(providers, "openai")}}).status,
            200);
  const auto secrets = service.home().path() / ".config" / "tessaly" / "secrets.json";
  EXPECT_EQ(read_text(secrets).find("sk-openai"), std::string::npos);

  // Back at another address, it has no key to send there.
  auto back = service.put(
      "/api/settings", {{"providers", providers_with(providers, "openai",
                                                     {{"base_url", "https://proxy.example/v1"}})}});
  ASSERT_EQ(back.status, 200);
  EXPECT_EQ(provider_in(back.body, "openai")["api_key_set"], false);
  EXPECT_FALSE(service.services().settings.api_key("openai", "https://proxy.example/v1"));
}

TEST(SettingsKeys, AKeyIsHandedOutOnlyForItsOwnAddress) {
  TestService service;
  json providers = service.get("/api/settings").body["providers"];
  ASSERT_EQ(service
                .put("/api/settings",
                     {{"providers",
                       providers_with(providers, "deepseek", {{"api_key", "sk-deep-1234567890"}})}})
                .status,
            200);
  auto& store = service.services().settings;
  EXPECT_EQ(store.api_key("deepseek", "https://api.deepseek.com/v1"), "sk-deep-1234567890");
  EXPECT_EQ(store.api_key("deepseek", "https://api.deepseek.com/v1/"), "sk-deep-1234567890");
  EXPECT_FALSE(store.api_key("deepseek", "https://evil.example/v1"));

  // As a crash between the record and the key could leave it: the stored address moved on, the
  // key did not. It is not shown as set and not used.
  const auto config = service.home().path() / ".config" / "tessaly";
  json stored = json::parse(read_text(config / "settings.json"));
  for (auto& p : stored["providers"])
    if (p["id"] == "deepseek") p["base_url"] = "https://elsewhere.example/v1";
  write_text(config / "settings.json", stored.dump());
  EXPECT_EQ(provider_in(service.get("/api/settings").body, "deepseek")["api_key_set"], false);
}

TEST(SettingsKeys, AddressesNeverShowTheirPasswordAndKeepItWhenSentBack) {
  TestService service;
  json providers = service.get("/api/settings").body["providers"];
  const std::string url = "https://reader:pa55word@llm.example/v1";
  auto saved = service.put("/api/settings",
                           {{"providers", providers_with(providers, "qwen", {{"base_url", url}})}});
  ASSERT_EQ(saved.status, 200) << saved.detail();
  EXPECT_EQ(saved.body.dump().find("pa55word"), std::string::npos);
  EXPECT_EQ(provider_in(saved.body, "qwen")["base_url"], "https://••••••••@llm.example/v1");

  // The dialog sends back what it read: the stored address stays as it was.
  auto again = service.put("/api/settings", {{"providers", saved.body["providers"]}});
  ASSERT_EQ(again.status, 200) << again.detail();
  EXPECT_EQ(service.services().settings.load().provider("qwen")->base_url, url);

  // A masked address that is not the stored one cannot be stored.
  auto edited = service.put(
      "/api/settings",
      {{"providers", providers_with(saved.body["providers"], "qwen",
                                    {{"base_url", "https://••••••••@other.example/v1"}})}});
  EXPECT_EQ(edited.status, 400);
  EXPECT_NE(edited.detail().find("Type the user name and password"), std::string::npos);
}

TEST(SettingsKeys, StartUpSweepsTemporaryFilesAndBindsOlderKeys) {
  TempHome home;
  const auto config = home.path() / ".config" / "tessaly";
  write_text(config / ".secrets.json.tmp-0123456789abcdef", R"({"openai": "sk-left-behind"})");
  write_text(config / ".tessaly-0123456789ab.tmp", "{}");
  write_text(config / "secrets.json", R"({"openai": "sk-older-key-123456"})");  // before addresses
  settings::SettingsStore store(config / "settings.json",
                                settings::make_file_secret_store(config / "secrets.json"));
  store.start_up();
  EXPECT_FALSE(fs::exists(config / ".secrets.json.tmp-0123456789abcdef"));
  EXPECT_FALSE(fs::exists(config / ".tessaly-0123456789ab.tmp"));
  EXPECT_EQ(store.api_key("openai", "https://api.openai.com/v1"), "sk-older-key-123456");
  EXPECT_FALSE(store.api_key("openai", "https://proxy.example/v1"));
}

}  // namespace
}  // namespace tessaly::testing
