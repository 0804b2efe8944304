// The model list, the connection tests and the recommended catalogue over HTTP.
#include <set>

#include "support/ai_fixture.hpp"

namespace tessaly::testing {
namespace {

// Keeps the order of the reply, so comparisons against it check sorting as well as content.
std::vector<std::string> ids_of(const json& models) {
  std::vector<std::string> ids;
  for (const auto& m : models) ids.push_back(m["id"]);
  return ids;
}

// Returns a reference into models, so the reply must outlive the result. The static null value
// gives the failure path something valid to refer to after the failure has been recorded.
const json& by_id(const json& models, const std::string& id) {
  for (const auto& m : models)
    if (m["id"] == id) return m;
  static const json none;
  ADD_FAILURE() << "no model " << id;
  return none;
}

TEST_F(AiApiTest, ModelListMapsOpenRouterAfterTheConfiguredProviders) {
  use_providers(true);
  // OpenRouter comes first in the settings on purpose: its models must still follow those of the
  // configured providers in the list. The deepseek models are taken from the settings.
  json providers = json::array({
      {{"id", "openrouter"}, {"label", "OpenRouter"}, {"base_url", fake.base_url()}},
      {{"id", "fakeco"},
       {"label", "FakeCo"},
       {"base_url", fake.base_url()},
       {"models", {"writer", "editor"}}},
      {{"id", "deepseek"},
       {"label", "DeepSeek"},
       {"base_url", "https://api.deepseek.com/v1"},
       {"api_key", "dk-0123456789abcdef"},
       {"models", {"deepseek-chat"}}},
  });
  ASSERT_EQ(service.put("/api/settings", {{"providers", providers}}).status, 200);

  auto reply = service.get("/api/ai/models");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  // deepseek/deepseek-chat appears once, although OpenRouter offers it too. The fake serves four
  // models; one is merged into the direct provider's entry and the other three follow at the end.
  EXPECT_EQ(ids_of(reply.body),
            (std::vector<std::string>{"fakeco/writer", "fakeco/editor", "deepseek/deepseek-chat",
                                      "fake/echo-free", "google/gemini-2.5-flash-image",
                                      "openai/gpt-4o-mini"}));
  const json& local = by_id(reply.body, "fakeco/writer");
  // OpenRouter has no entry for this model, so its name is put together from the provider's label
  // and the model name. The deepseek entry below takes its display name from OpenRouter instead.
  EXPECT_EQ(local["name"], "FakeCo: writer");
  EXPECT_EQ(local["is_free"], true);
  EXPECT_EQ(local["cost_input_per_million"], 0);

  const json& direct =
      by_id(reply.body, "deepseek/deepseek-chat");  // priced from OpenRouter's list
  EXPECT_EQ(direct["name"], "DeepSeek V3");
  EXPECT_DOUBLE_EQ(direct["cost_input_per_million"].get<double>(), 0.14);
  EXPECT_EQ(direct["is_free"], false);
  EXPECT_EQ(direct["output_modalities"], json({"text"}));

  EXPECT_EQ(by_id(reply.body, "fake/echo-free")["is_free"], true);
  EXPECT_EQ(by_id(reply.body, "openai/gpt-4o-mini")["is_moderated"], true);
  EXPECT_EQ(by_id(reply.body, "google/gemini-2.5-flash-image")["output_modalities"],
            json({"image", "text"}));
  EXPECT_EQ(fake.received("models")[0].authorization, "Bearer " + kOpenRouterKey);
}

TEST_F(AiApiTest, ModelListIsCachedUntilTheSettingsChange) {
  use_providers(true);
  auto first = service.get("/api/ai/models");
  auto second = service.get("/api/ai/models");
  EXPECT_EQ(first.body, second.body);
  // Two list calls cost one fetch. Equal bodies alone would not prove caching, so the requests are
  // counted.
  EXPECT_EQ(fake.received("models").size(), 1u);

  // The theme has nothing to do with models, yet saving it drops the cache: any saved change
  // counts, not only one to the providers.
  ASSERT_EQ(service.put("/api/settings", {{"theme", "light"}}).status, 200);
  service.get("/api/ai/models");
  EXPECT_EQ(fake.received("models").size(), 2u);
}

TEST_F(AiApiTest, WithoutOpenRouterOnlyConfiguredProvidersAreListed) {
  auto reply = service.get("/api/ai/models");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(ids_of(reply.body), (std::vector<std::string>{"fakeco/writer", "fakeco/editor"}));
  // Listing configured models reads the settings alone and contacts no provider.
  EXPECT_TRUE(fake.received().empty());
}

TEST_F(AiApiTest, ConnectionTestProvesTheKeyAndCountsTheModels) {
  // A failed test is still a successful request: the status is 200 and the outcome sits in ok and
  // error.
  auto none = service.post("/api/settings/test-connection", json::object());
  ASSERT_EQ(none.status, 200);
  EXPECT_EQ(
      none.body,
      json({{"ok", false},
            {"model_count", 0},
            {"error", "No OpenRouter API key is stored. Enter your key, save, and test again."}}));

  use_providers(true);
  auto ok = service.post("/api/settings/test-connection", json::object());
  EXPECT_EQ(ok.body, json({{"ok", true}, {"model_count", 4}, {"error", ""}}));
  // The key is checked with a request of its own, separate from the one that fetches the models to
  // count.
  ASSERT_EQ(fake.received("key").size(), 1u);
  EXPECT_EQ(fake.received("key")[0].authorization, "Bearer " + kOpenRouterKey);
  service.get("/api/ai/models");  // the test filled the cache
  // The one fetch was made by the connection test, and the list call after it added none.
  EXPECT_EQ(fake.received("models").size(), 1u);

  FakeStep rejected;
  rejected.target = "key";
  rejected.status = 401;
  // The provider's error message repeats the key, as a careless service might. The last check in
  // this test then requires that the key appears nowhere in the reply, not just outside the error
  // field.
  rejected.body = R"({"error":{"message":"Invalid key )" + kOpenRouterKey + R"("}})";
  fake.script(rejected);
  auto bad = service.post("/api/settings/test-connection", json::object());
  EXPECT_EQ(bad.body["ok"], false);
  const std::string error = bad.body["error"];
  EXPECT_TRUE(contains(error, "OpenRouter rejected the API key (HTTP 401)")) << error;
  EXPECT_FALSE(contains(bad.body.dump(), kOpenRouterKey));
}

TEST_F(AiApiTest, ProviderTestListsThatProvidersModels) {
  struct Case {
    std::string provider;
    bool ok;
    int count;
    std::string error;
  };
  // The count for fakeco is what its endpoint reports, four, and not the two models listed in the
  // settings. The other two rows fail with a message that names the provider and leave the count
  // at zero.
  const std::vector<Case> cases = {
      {"fakeco", true, 4, ""},
      {"nobody", false, 0, "There is no provider 'nobody' in the settings."},
      {"openai", false, 0, "OpenAI needs an API key. Enter it, save, and test again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider);
    auto reply = service.post("/api/settings/test-provider", {{"provider_id", c.provider}});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, json({{"ok", c.ok}, {"model_count", c.count}, {"error", c.error}}));
  }
  // The scripted 404 overrides the fake's usual model list, standing for a wrong base address. The
  // message therefore has to show the address that was tried.
  FakeStep missing;
  missing.target = "models";
  missing.status = 404;
  fake.script(missing);
  auto wrong = service.post("/api/settings/test-provider", {{"provider_id", "fakeco"}});
  EXPECT_EQ(wrong.body["error"], "FakeCo has nothing at " + fake.base_url() +
                                     " (HTTP 404). Check the provider's address in Settings.");
  EXPECT_EQ(service.post("/api/settings/test-provider", json::object()).status, 422);
}

TEST_F(AiApiTest, CatalogueRecommendsModelsForWriting) {
  auto reply = service.get("/api/settings/providers/catalog");
  ASSERT_EQ(reply.status, 200);
  // Sets a minimum size, so entries can be added or exchanged without touching the test.
  ASSERT_GE(reply.body.size(), 8u);
  std::set<std::string> ids;
  for (const auto& entry : reply.body) {
    ids.insert(entry["id"].get<std::string>());
    for (const char* key : {"id", "name", "note", "provider", "tier"})
      EXPECT_TRUE(entry[key].is_string()) << key;
    EXPECT_TRUE(entry["strengths"].is_array());
    EXPECT_TRUE(
        std::set<std::string>({"free", "budget", "standard", "premium"}).contains(entry["tier"]));
  }
  // A set drops repeats, so equal sizes mean that no id occurs twice in the catalogue.
  EXPECT_EQ(ids.size(), reply.body.size());
  EXPECT_TRUE(ids.contains("deepseek/deepseek-chat"));
  EXPECT_TRUE(ids.contains("ollama/llama3.1"));
}

}  // namespace
}  // namespace tessaly::testing
