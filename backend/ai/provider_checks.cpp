/*
 * Tests whether a configured AI provider can be reached and supplies a fixed list of model
 * suggestions. A test loads the settings, stops with a plain answer when an address or key is
 * lacking, and otherwise fetches the provider's model list and counts it. Failures that surface as
 * core::ApiError are caught at the edge and become the same three-member JSON answer as a success.
 * The OpenRouter test also hands the fetched list to the catalog.
 */
#include "ai/provider_checks.hpp"

#include <fmt/core.h>

#include "ai/ai_service.hpp"
#include "core/error.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::ai {
namespace {

using nlohmann::json;

// Success and failure share this shape, so the receiver reads ok first; on failure the count is 0
// and error holds the text to show.
json result(bool ok, long long count, const std::string& error) {
  return {{"ok", ok}, {"model_count", count}, {"error", error}};
}

// Fetches and counts in one step. A negative count from count_models means the reply was valid
// JSON but no model list; that becomes an ApiError, which both tests catch and report. A count of
// 0 passes.
long long list_models(const Endpoint& endpoint, const CallOptions& options,
                      json* reply_out = nullptr) {
  json reply = get_json(endpoint, "/models", options);
  long long count = count_models(reply);
  if (count < 0) {
    throw core::bad_gateway(
        fmt::format("{} answered, but not with a model list. Check that the address is an "
                    "OpenAI-compatible root (it usually ends in /v1).",
                    endpoint.label));
  }
  // Handed over last, once the count is known to be good: the move empties reply, and the caller's
  // object stays untouched when a check above throws.
  if (reply_out) *reply_out = std::move(reply);
  return count;
}

}  // namespace

json test_openrouter(AiService& ai) {
  const settings::AppSettings s = ai.settings().load();
  auto endpoint = openrouter_endpoint(s, ai.keys());
  if (!endpoint) {
    return result(false, 0,
                  "No OpenRouter API key is stored. Enter your key, save, and test again.");
  }
  try {
    // The model list is public; the key check is what proves the key.
    if (endpoint->api_key) get_json(*endpoint, "/key", ai.options().listing);
    json reply;
    long long count = list_models(*endpoint, ai.options().listing, &reply);
    // Reached only after the list passed its check, so a failed test leaves the catalog as it was.
    ai.catalog().remember_openrouter(map_openrouter_models(reply));
    return result(true, count, "");
  } catch (const core::ApiError& e) {
    // Other exception types pass through to the caller; only an ApiError becomes an answer.
    return result(false, 0, e.detail());
  }
}

json test_provider(AiService& ai, const std::string& provider_id) {
  // OpenRouter needs the separate test, because listing its public models would succeed even with
  // a wrong key.
  if (provider_id == settings::kOpenRouterId) return test_openrouter(ai);
  const settings::AppSettings s = ai.settings().load();
  const settings::ProviderConfig* provider = s.provider(provider_id);
  if (!provider)
    return result(false, 0, fmt::format("There is no provider '{}' in the settings.", provider_id));
  // The messages below need some name, so an unlabelled provider is called by its id.
  const std::string label = provider->label.empty() ? provider->id : provider->label;
  // The address is checked before the key, so a provider lacking both is reported for its address
  // first.
  if (provider->base_url.empty())
    return result(false, 0,
                  fmt::format("Enter the address of {} and save, then test again.", label));
  if (!provider_usable(*provider, ai.keys()))
    return result(false, 0,
                  fmt::format("{} needs an API key. Enter it, save, and test again.", label));
  try {
    return result(true, list_models(endpoint_for(*provider, ai.keys()), ai.options().listing), "");
  } catch (const core::ApiError& e) {
    return result(false, 0, e.detail());
  }
}

json recommended_models() {
  auto pick = [](const char* id, const char* name, const char* note, const char* provider,
                 std::initializer_list<const char*> strengths, const char* tier) {
    // Starts as an array, so an entry without strengths would yield [] and not null.
    json tags = json::array();
    for (const char* s : strengths) tags.push_back(s);
    return json{{"id", id},          {"name", name}, {"note", note}, {"provider", provider},
                {"strengths", tags}, {"tier", tier}};
  };
  return json::array({
      pick("anthropic/claude-3.5-sonnet", "Claude 3.5 Sonnet",
           "Finest prose and the steadiest hand with long, layered chapters.", "anthropic",
           {"prose", "long context", "revision"}, "premium"),
      pick("anthropic/claude-3.5-haiku", "Claude 3.5 Haiku",
           "Quick, tidy summaries and advisor passes for little money.", "anthropic",
           {"speed", "summaries"}, "budget"),
      pick("openai/gpt-4o", "GPT-4o",
           "Dependable all-rounder that follows structure and instructions closely.", "openai",
           {"structure", "instructions"}, "standard"),
      pick("openai/gpt-4o-mini", "GPT-4o mini",
           "Cheap and fast; good for summaries, checks and brainstorming.", "openai",
           {"speed", "low cost"}, "budget"),
      pick("deepseek/deepseek-chat", "DeepSeek V3",
           "Best value for drafting; handles dark and mature themes calmly.", "deepseek",
           {"drafting", "value", "mature themes"}, "budget"),
      pick("google/gemini-2.0-flash-001", "Gemini 2.0 Flash",
           "Very long context: can read many chapters at once.", "google",
           {"long context", "speed"}, "budget"),
      pick("google/gemma-2-9b-it:free", "Gemma 2 9B (free)",
           "Free through OpenRouter; fine for summaries and ideas.", "openrouter",
           {"free", "summaries"}, "free"),
      pick("qwen/qwen-max", "Qwen Max",
           "Strong, fluent prose in many languages at a moderate price.", "qwen",
           {"multilingual", "prose"}, "standard"),
      pick("glm/glm-4.6", "GLM-4.6",
           "Keeps a voice over long scenes; a good writer model for the pipeline.", "glm",
           {"voice", "long scenes"}, "budget"),
      pick("mistralai/mistral-nemo", "Mistral Nemo",
           "Inexpensive and unfiltered; suits the explicit content mode.", "openrouter",
           {"explicit", "low cost"}, "budget"),
      pick("meta-llama/llama-3.1-70b-instruct", "Llama 3.1 70B",
           "Open model, frank with mature material, low price.", "openrouter",
           {"mature themes", "open weights"}, "budget"),
      pick("ollama/llama3.1", "Llama 3.1 (Ollama)",
           "Runs on your own computer: private, offline and free.", "ollama",
           {"private", "offline"}, "free"),
      pick("lmstudio/qwen2.5-7b-instruct", "Qwen 2.5 7B (LM Studio)",
           "Local and free through LM Studio; enough for summaries.", "lmstudio",
           {"private", "offline"}, "free"),
  });
}

}  // namespace tessaly::ai
