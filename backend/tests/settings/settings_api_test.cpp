/*
 * Exercises the settings record through the HTTP service, and in places through the files it keeps
 * on disk and the key lookup behind it. Each test starts a service of its own, writes a patch with
 * PUT and compares the reply, or a later GET, with what should have been kept. Between them the
 * tests hold three rules: a patch changes only the members it names, a refused patch changes
 * nothing, and a stored key is never sent back in full. Provider tests take the current list from
 * a reply, alter one entry and send the list back, since the providers are written as one member.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "settings/settings_fixture.hpp"
#include "support/test_service.hpp"

namespace tessaly::testing {
namespace {

// Returns a pointer into the settings passed in, so that value must outlive its use; an id that is
// not listed gives null. Callers dereference the result directly and therefore ask only for
// providers that the default record holds.
const json* find_provider(const json& settings, const std::string& id) {
  for (const auto& p : settings["providers"])
    if (p["id"] == id) return &p;
  return nullptr;
}

TEST(Settings, AFreshRecordHasEveryDefault) {
  TestService service;
  auto reply = service.get("/api/settings");
  ASSERT_EQ(reply.status, 200);
  const json& s = reply.body;
  EXPECT_EQ(s["cost_tier"], "standard");
  EXPECT_EQ(s["text_only_filter"], true);
  EXPECT_EQ(s["content_mode"], "general");
  EXPECT_EQ(s["writing_skill_level"], "novice");
  EXPECT_EQ(s["day_rollover_hour"], 0);
  EXPECT_EQ(s["theme"], "dark");
  EXPECT_EQ(s["ui_scale"], "default");
  EXPECT_EQ(s["vault_root"], "");
  EXPECT_EQ(s["openrouter_api_key_set"], false);
  EXPECT_EQ(s["model_routing"], json::object());
  std::vector<std::string> ids;
  for (const auto& p : s["providers"]) {
    ids.push_back(p["id"]);
    EXPECT_EQ(p["models"], json::array());
    EXPECT_EQ(p["api_key_set"], false);
  }
  // The order is compared too, so moving or adding a default provider has to be reflected here.
  EXPECT_EQ(ids, (std::vector<std::string>{"openrouter", "openai", "anthropic", "deepseek",
                                           "google", "glm", "qwen", "lmstudio", "ollama"}));
  EXPECT_EQ((*find_provider(s, "ollama"))["base_url"], "http://localhost:11434/v1");
}

TEST(Settings, APartialWriteKeepsEverythingElse) {
  TestService service;
  ASSERT_EQ(service
                .put("/api/settings",
                     {{"default_model", "deepseek/deepseek-chat"}, {"starred_models", {"a/b"}}})
                .status,
            200);
  // Names only the theme; the model and the starred list from the first write have to survive it.
  auto reply = service.put("/api/settings", {{"theme", "light"}});
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body["theme"], "light");
  EXPECT_EQ(reply.body["default_model"], "deepseek/deepseek-chat");
  EXPECT_EQ(reply.body["starred_models"], json({"a/b"}));
  // The reply to a write must equal what a later read returns, so a client can use it without
  // asking again.
  EXPECT_EQ(service.get("/api/settings").body, reply.body);
}

TEST(Settings, KeysAreStoredApartAndShownOnlyAsMasks) {
  TestService service;
  const std::string key = "sk-or-v1-0123456789abcdefSECRET";
  // The blanks around the key are there to be trimmed: the lookup at the end of the test returns
  // the key without them.
  auto reply = service.put("/api/settings", {{"openrouter_api_key", "  " + key + " "}});
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body["openrouter_api_key_set"], true);
  const std::string mask = reply.body["openrouter_api_key"];
  // The mask may show the last four characters, here "CRET", but not the run of digits in the
  // middle.
  EXPECT_EQ(mask.find("0123456789"), std::string::npos);
  EXPECT_TRUE(mask.ends_with("CRET"));
  EXPECT_EQ(reply.body.dump().find(key), std::string::npos);

  const auto config = service.home().path() / ".config" / "tessaly";
  // The record and the key live in separate files, and the key must appear only in the second.
  EXPECT_EQ(read_text(config / "settings.json").find(key), std::string::npos);
  EXPECT_NE(read_text(config / "secrets.json").find(key), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat((config / "secrets.json").c_str(), &info), 0);
  // The mode also carries the file type, so 0777 keeps just the permission bits. 0600 lets only
  // the owner read and write, and the settings file has to meet the same rule.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((config / "settings.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The lookup takes the address along with the provider, because a key belongs to the pair.
  EXPECT_EQ(service.services().settings.api_key("openrouter", "https://openrouter.ai/api/v1"), key);
}

TEST(Settings, ProviderKeysFollowTheirAddress) {
  TestService service;
  json providers = service.get("/api/settings").body["providers"];
  auto reply = service.put(
      "/api/settings",
      {{"providers", providers_with(providers, "openai", {{"api_key", "sk-openai-secret-1234"}})}});
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ((*find_provider(reply.body, "openai"))["api_key_set"], true);

  // An empty key keeps the stored one.
  reply = service.put("/api/settings",
                      {{"providers", providers_with(reply.body["providers"], "openai",
                                                    {{"api_key", ""}, {"models", {"gpt-4o"}}})}});
  EXPECT_EQ((*find_provider(reply.body, "openai"))["api_key_set"], true);
  EXPECT_EQ((*find_provider(reply.body, "openai"))["models"], json({"gpt-4o"}));

  // A new address drops it.
  reply = service.put(
      "/api/settings",
      {{"providers", providers_with(reply.body["providers"], "openai",
                                    {{"api_key", ""}, {"base_url", "https://proxy.example/v1"}})}});
  EXPECT_EQ((*find_provider(reply.body, "openai"))["api_key_set"], false);
  // Asking for the new address and then the old one shows that the key is really gone: it is
  // neither carried over to the proxy nor still kept for the former address.
  EXPECT_FALSE(
      service.services().settings.api_key("openai", "https://proxy.example/v1").has_value());
  EXPECT_FALSE(
      service.services().settings.api_key("openai", "https://api.openai.com/v1").has_value());
}

TEST(Settings, RemoveApiKeysDeletesAStoredKey) {
  TestService service;
  service.put("/api/settings", {{"openrouter_api_key", "sk-or-0123456789abcdef"}});
  // Removal needs a member of its own, because an empty key in a provider entry means that the
  // stored one is kept.
  auto reply = service.put("/api/settings", {{"remove_api_keys", {"openrouter"}}});
  EXPECT_EQ(reply.body["openrouter_api_key_set"], false);
  EXPECT_EQ(reply.body["openrouter_api_key"], "");
}

TEST(Settings, RefusesBadValuesAndStoresNothing) {
  TestService service;
  json providers = service.get("/api/settings").body["providers"];
  // Status 422 goes to values that do not fit the member's type, range or choices, and 400 to
  // addresses and paths that are well-formed text but not acceptable.
  struct Case {
    const char* name;
    json patch;
    int status;
  } cases[] = {
      {"plain http off this machine",
       {{"providers",
         providers_with(providers, "openai", {{"base_url", "http://api.example/v1"}})}},
       400},
      {"odd scheme",
       {{"providers", providers_with(providers, "openai", {{"base_url", "ftp://x"}})}},
       400},
      {"unknown tier", {{"cost_tier", "gold"}}, 422},
      {"wrong type", {{"starred_models", "a/b"}}, 422},
      {"hour out of range", {{"day_rollover_hour", 30}}, 422},
      {"relative vault", {{"vault_root", "Documents/x"}, {"theme", "light"}}, 400},
      {"provider without id", {{"providers", {{{"label", "X"}}}}}, 422},
  };
  for (const auto& c : cases) {
    // The cases share one service, so anything a refused patch had stored would still be there for
    // the checks after the loop.
    auto reply = service.put("/api/settings", c.patch);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_FALSE(reply.detail().empty()) << c.name;
  }
  auto after = service.get("/api/settings").body;
  // The patch with the relative vault also asked for the light theme. Finding "dark" shows that
  // the valid half of a refused patch is dropped along with the bad one.
  EXPECT_EQ(after["theme"], "dark");
  EXPECT_EQ(after["providers"], providers);
}

TEST(Settings, NullOrWrongTypesForAnyMemberAre422NamingItAndStoreNothing) {
  TestService service;
  const json before = service.get("/api/settings").body;
  struct Case {
    json patch;
    // The name expected in the error. A bad member inside a provider is given with its position,
    // as in providers[0].id, while a bad entry inside a list or map is reported under the name of
    // the whole member.
    std::string field;
  } cases[] = {
      {{{"starred_models", nullptr}}, "starred_models"},
      {{{"model_allowlist", nullptr}}, "model_allowlist"},
      {{{"model_blocklist", {"a/b", nullptr}}}, "model_blocklist"},
      {{{"remove_api_keys", nullptr}}, "remove_api_keys"},
      {{{"model_content_modes", nullptr}}, "model_content_modes"},
      {{{"model_content_modes", {{"a/b", nullptr}}}}, "model_content_modes"},
      {{{"model_content_modes", {{"a/b", {1}}}}}, "model_content_modes"},
      {{{"model_routing", nullptr}}, "model_routing"},
      {{{"model_routing", {{"writer", nullptr}}}}, "model_routing"},
      {{{"providers", nullptr}}, "providers"},
      {{{"providers", {nullptr}}}, "providers"},
      {{{"providers", {{{"id", nullptr}}}}}, "providers[0].id"},
      {{{"providers", {{{"id", "x"}, {"models", nullptr}}}}}, "providers[0].models"},
      {{{"providers", {{{"id", "x"}, {"api_key", 5}}}}}, "providers[0].api_key"},
      {{{"default_model", nullptr}}, "default_model"},
      {{{"text_only_filter", "yes"}}, "text_only_filter"},
      {{{"day_rollover_hour", 4.5}}, "day_rollover_hour"},
  };
  for (const auto& c : cases) {
    auto reply = service.put("/api/settings", c.patch);
    EXPECT_EQ(reply.status, 422) << c.patch.dump();
    // The quotes are part of the search, so naming just 'providers' does not pass for
    // 'providers[0].id'.
    EXPECT_NE(reply.detail().find("'" + c.field + "'"), std::string::npos) << reply.detail();
  }
  EXPECT_EQ(service.get("/api/settings").body, before);
}

TEST(Settings, ModelRoutingHoldsOnlyPhasesAndTheirChoices) {
  TestService service;
  auto ok = service.put(
      "/api/settings",
      {{"model_routing", {{"critics", "critic"}, {"writer", "writer"}, {"bible", ""}}}});
  ASSERT_EQ(ok.status, 200) << ok.detail();
  EXPECT_EQ(ok.body["model_routing"],
            json({{"critics", "critic"}, {"writer", "writer"}, {"bible", ""}}));
  // In turn: a choice that does not exist, a phase that does not exist, and an object where a
  // choice should be.
  for (const json& bad :
       {json{{"writer", "boss"}}, json{{"nope", "writer"}}, json{{"writer", {{"x", 1}}}}}) {
    EXPECT_EQ(service.put("/api/settings", {{"model_routing", bad}}).status, 422) << bad.dump();
  }
  // Deep nesting is refused before it is parsed into anything.
  std::string deep = "{\"model_routing\": ";
  // Opens 100,000 nested objects; the line below closes them and then the outer one, so the text
  // is valid JSON and only its depth can be at fault.
  for (int i = 0; i < 100'000; ++i) deep += "{\"a\":";
  deep += "1" + std::string(100'000, '}') + "}";
  // The raw client sends the text as it is, so the test need not build the nested value itself.
  auto client = service.raw_client();
  auto refused = client.Put("/api/settings", service.auth_headers(), deep, "application/json");
  // Fails if no answer came back at all, as when the connection is lost, before the status is read
  // through the result.
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_EQ(service.get("/api/settings").body["model_routing"], ok.body["model_routing"]);

  // A hand-edited record keeps only what the map may hold.
  const auto file = service.home().path() / ".config" / "tessaly" / "settings.json";
  // Edits the record on disk behind the running service. The next GET has to show the edit,
  // filtered: "voice" goes because its value is an object, "nope" because it is no known phase,
  // and "writer" stays.
  json stored = json::parse(read_text(file));
  stored["model_routing"] = {{"writer", "critic"}, {"voice", {{"deep", true}}}, {"nope", "writer"}};
  write_text(file, stored.dump());
  EXPECT_EQ(service.get("/api/settings").body["model_routing"], json({{"writer", "critic"}}));
}

TEST(Settings, LocalProvidersMayUsePlainHttp) {
  TestService service;
  json providers = service.get("/api/settings").body["providers"];
  // The same http scheme that is refused for openai at a remote host is accepted here for an
  // address on this machine.
  auto reply = service.put(
      "/api/settings",
      {{"providers",
        providers_with(providers, "ollama", {{"base_url", "http://127.0.0.1:9999/v1/"}})}});
  ASSERT_EQ(reply.status, 200);
  // The slash at the end of the address sent is dropped before it is stored.
  EXPECT_EQ((*find_provider(reply.body, "ollama"))["base_url"], "http://127.0.0.1:9999/v1");
}

}  // namespace
}  // namespace tessaly::testing
