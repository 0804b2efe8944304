// Which model a request uses, the author's model rules, and which provider takes the call.
#include <gtest/gtest.h>

#include "ai/model_routing.hpp"
#include "core/error.hpp"

namespace tessaly::ai {
namespace {

// Gives ollama and openai one listed model each, which the routing cases depend on:
// openai/gpt-4o-mini is listed and openai/gpt-4o is not. The other default providers stay as they
// come.
settings::AppSettings with_default_providers() {
  settings::AppSettings s;
  s.providers = settings::default_providers();
  for (auto& p : s.providers) {
    if (p.id == "ollama") p.models = {"llama3.1"};
    if (p.id == "openai") p.models = {"gpt-4o-mini"};
  }
  return s;
}

// Stands in for the key store. The lambda captures the map by value, because the lookup outlives
// the argument it was built from. It ignores its second parameter, and an absent id gives nullopt,
// which routing reads as a provider without a key.
KeyLookup keys_for(std::map<std::string, std::string> keys) {
  return [keys](const std::string& id, const std::string&) -> std::optional<std::string> {
    auto it = keys.find(id);
    return it == keys.end() ? std::nullopt : std::optional(it->second);
  };
}

// Hands the thrown ApiError back so that a test can check both status and wording. If nothing is
// thrown it records a failure and returns status 0, which lets the test carry on and fail its
// status check too. Exceptions of other types pass through and end the test.
core::ApiError routing_refusal(const std::function<void()>& call) {
  try {
    call();
  } catch (const core::ApiError& e) {
    return e;
  }
  ADD_FAILURE() << "no refusal";
  return core::ApiError(0, "");
}

bool has(const core::ApiError& e, const std::string& part) {
  return std::string(e.detail()).find(part) != std::string::npos;
}

TEST(ModelRouting, QualifiedIdsGoDirectOnlyToAProviderThatListsThem) {
  struct Case {
    std::string model;
    std::map<std::string, std::string> keys;
    std::string provider, provider_model;
    bool local;
  };
  // With both keys, openai/gpt-4o-mini goes to openai as gpt-4o-mini, the prefix removed. Take the
  // openai key away and it goes to openrouter, which needs the full id openai/gpt-4o-mini. A key
  // alone is not enough for the direct route: openai/gpt-4o has one but is unlisted, so openrouter
  // gets it. An id without a slash, such as llama3.1, is found through the provider that lists it.
  const std::vector<Case> cases = {
      {"openai/gpt-4o-mini",
       {{"openai", "k1"}, {"openrouter", "k2"}},
       "openai",
       "gpt-4o-mini",
       false},
      {"openai/gpt-4o-mini", {{"openrouter", "k2"}}, "openrouter", "openai/gpt-4o-mini", false},
      // OpenRouter's name for a model the author did not list for the direct provider.
      {"openai/gpt-4o",
       {{"openai", "k1"}, {"openrouter", "k2"}},
       "openrouter",
       "openai/gpt-4o",
       false},
      {"anthropic/claude-3.5-sonnet",
       {{"anthropic", "k3"}, {"openrouter", "k2"}},
       "openrouter",
       "anthropic/claude-3.5-sonnet",
       false},
      {"ollama/llama3.1", {}, "ollama", "llama3.1", true},
      {"ollama/mistral", {{"openrouter", "k2"}}, "ollama", "mistral", true},  // local: any model
      {"openrouter/auto", {{"openrouter", "k2"}}, "openrouter", "openrouter/auto", false},
      {"mistralai/mistral-nemo",
       {{"openrouter", "k2"}},
       "openrouter",
       "mistralai/mistral-nemo",
       false},
      {"llama3.1", {}, "ollama", "llama3.1", true},
      {"google/gemma-2-9b-it:free",
       {{"openrouter", "k2"}, {"openai", "k1"}},
       "openrouter",
       "google/gemma-2-9b-it:free",
       false},
  };
  const auto s = with_default_providers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model + " via " + c.provider);
    RoutedModel routed = route_model(s, keys_for(c.keys), c.model);
    // The id the caller asked for survives routing unchanged, even where the name sent to the
    // provider is shortened.
    EXPECT_EQ(routed.model_id, c.model);
    EXPECT_EQ(routed.endpoint.provider_id, c.provider);
    EXPECT_EQ(routed.provider_model, c.provider_model);
    EXPECT_EQ(routed.local, c.local);
    // The endpoint holds a key exactly when the case supplies one for the chosen provider. This
    // catches a key of one provider being passed to another, and it lets ollama run with none.
    EXPECT_EQ(routed.endpoint.api_key.has_value(), c.keys.contains(c.provider));
  }
}

TEST(ModelRouting, WithoutAUsableProviderTheAuthorIsToldWhatToConfigure) {
  const auto s = with_default_providers();
  // With neither a direct key nor an OpenRouter key the message must offer both ways out, hence
  // the two checks on one refusal.
  auto anthropic = routing_refusal([&] { route_model(s, keys_for({}), "anthropic/claude-3.5-sonnet"); });
  EXPECT_EQ(anthropic.status(), 400);
  EXPECT_TRUE(has(anthropic, "Add an API key for Anthropic")) << anthropic.detail();
  EXPECT_TRUE(has(anthropic, "OpenRouter API key"));

  auto unknown = routing_refusal([&] { route_model(s, keys_for({}), "mistralai/mistral-nemo"); });
  EXPECT_TRUE(has(unknown, "add a provider with the id 'mistralai'")) << unknown.detail();

  // The key is present here, so asking for one would mislead. The refusal names the unlisted model
  // instead, in the provider's own spelling, gpt-4o without the prefix.
  auto unlisted = routing_refusal([&] { route_model(s, keys_for({{"openai", "k1"}}), "openai/gpt-4o"); });
  EXPECT_EQ(unlisted.status(), 400);
  EXPECT_TRUE(has(unlisted, "not among the models listed for OpenAI")) << unlisted.detail();
  EXPECT_TRUE(has(unlisted, "Add 'gpt-4o' to its models")) << unlisted.detail();

  // Works on a copy because s is const and shared by the checks above. A local provider needs no
  // key but does need an address, so clearing base_url makes it unusable.
  auto emptied = s;
  for (auto& p : emptied.providers)
    if (p.id == "ollama") p.base_url.clear();
  EXPECT_EQ(routing_refusal([&] { route_model(emptied, keys_for({}), "ollama/llama3.1"); }).status(), 400);
}

TEST(ModelRouting, TheModelIsTheRequestsThenTheProjectsThenTheGlobalDefault) {
  settings::AppSettings s;
  s.default_model = "global/model";
  EXPECT_EQ(choose_model("req/model", "proj/model", s), "req/model");
  // A model of blanks counts as not chosen and falls through to the project's.
  EXPECT_EQ(choose_model("  ", "proj/model", s), "proj/model");
  EXPECT_EQ(choose_model(std::nullopt, std::nullopt, s), "global/model");
  s.default_model = "";
  // An empty project model and an empty global default are both skipped, which leaves nothing to
  // choose from.
  auto none = routing_refusal([&] { choose_model(std::nullopt, "", s); });
  EXPECT_EQ(none.status(), 400);
  EXPECT_TRUE(has(none, "Pick a default model in Settings"));
}

TEST(ModelRules, AllowlistBlocklistAndContentModesRefuseClearly) {
  struct Case {
    std::string name;
    std::vector<std::string> allow, block;
    std::map<std::string, std::vector<std::string>> modes;
    std::string model, mode;
    std::string refusal;  // empty: allowed
  };
  // Once this table has an entry, it also affects models it does not name: c/d may then be used
  // for general content but not for mature.
  const std::map<std::string, std::vector<std::string>> modes = {{"a/b", {"general", "mature"}}};
  // The allowlist wins outright when it is not empty: with c/d on both lists the model is allowed.
  // The blocklist counts only when the allowlist is empty, and an empty mode table lets even
  // explicit through.
  const std::vector<Case> cases = {
      {"on the allowlist", {"a/b"}, {}, {}, "a/b", "general", ""},
      {"off the allowlist", {"a/b"}, {}, {}, "c/d", "general", "not on your model allowlist"},
      {"blocked", {}, {"c/d"}, {}, "c/d", "general", "on your model blocklist"},
      {"the blocklist is ignored under an allowlist", {"c/d"}, {"c/d"}, {}, "c/d", "general", ""},
      {"no mode table restricts nothing", {}, {}, {}, "c/d", "explicit", ""},
      {"a listed mode", {}, {}, modes, "a/b", "mature", ""},
      {"an unlisted mode",
       {},
       {},
       modes,
       "a/b",
       "explicit",
       "not set up for the explicit content mode"},
      {"an unlisted model, general", {}, {}, modes, "c/d", "general", ""},
      {"an unlisted model, mature", {}, {}, modes, "c/d", "mature", "general content only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings::AppSettings s;
    s.model_allowlist = c.allow;
    s.model_blocklist = c.block;
    s.model_content_modes = c.modes;
    if (c.refusal.empty()) {
      EXPECT_NO_THROW(check_model_allowed(s, c.model, c.mode));
    } else {
      auto e = routing_refusal([&] { check_model_allowed(s, c.model, c.mode); });
      EXPECT_EQ(e.status(), 400);
      EXPECT_TRUE(has(e, c.refusal)) << e.detail();
      // Each refusal points to the same settings page, so the author knows where to change the
      // rule.
      EXPECT_TRUE(has(e, "Settings → Model Routing")) << e.detail();
    }
  }
  // An unknown mode name is a malformed request and gives 422, unlike the 400 for a known mode
  // that the author's rules forbid.
  EXPECT_EQ(routing_refusal([] { check_content_mode("spicy"); }).status(), 422);
}

}  // namespace
}  // namespace tessaly::ai
