#pragma once
// Connection tests the settings dialog runs, and the curated list of models it recommends.
#include <string>

#include <nlohmann/json.hpp>

namespace tessaly::ai {

class AiService;

/// Proves the OpenRouter key works (a call that needs it) and counts the models:
/// {"ok", "model_count", "error"}. Failures are answers with ok false, not errors.
nlohmann::json test_openrouter(AiService& ai);

/// Lists one configured provider's models with its address and key: {"ok", "model_count", "error"}.
nlohmann::json test_provider(AiService& ai, const std::string& provider_id);

/// The curated RecommendedModel list for creative writing.
nlohmann::json recommended_models();

}  // namespace tessaly::ai
