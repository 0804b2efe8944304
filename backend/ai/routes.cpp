/*
 * Connects HTTP endpoints to the AI service: listing models, estimating costs, testing providers
 * and serving the recommended catalogue. Handlers that need the AiService capture it by reference,
 * so it must outlive the HttpApi holding them. Request fields are read with the core helpers
 * before the work is handed on.
 */
#include "ai/routes.hpp"

#include "ai/ai_service.hpp"
#include "ai/estimate.hpp"
#include "ai/provider_checks.hpp"
#include "core/json_fields.hpp"

namespace tessaly::ai {

void register_routes(core::HttpApi& api, AiService& ai) {
  api.get("/api/ai/models", [&ai](const core::ApiRequest&) {
    json list = json::array();
    for (const auto& model : ai.catalog().list()) list.push_back(model.to_json());
    return list;
  });

  api.post("/api/ai/estimate", [&ai](const core::ApiRequest& req) {
    std::vector<PlannedCalls> plan;
    // A part without `count` stands for one call, so {"prompt_chars": 4000, "reply_tokens": 500}
    // plans a single call of that size.
    for (const auto& part : core::require_object_list(req.body(), "calls")) {
      plan.push_back({core::optional_integer(part, "count", "calls").value_or(1),
                      core::require_integer(part, "prompt_chars", "calls"),
                      core::require_integer(part, "reply_tokens", "calls")});
    }
    return estimate_cost(ai, core::nullable_string(req.body(), "model"), plan);
  });

  api.post("/api/settings/test-connection",
           [&ai](const core::ApiRequest&) { return test_openrouter(ai); });
  api.post("/api/settings/test-provider", [&ai](const core::ApiRequest& req) {
    return test_provider(ai, core::require_string(req.body(), "provider_id"));
  });
  api.get("/api/settings/providers/catalog",
          [](const core::ApiRequest&) { return recommended_models(); });
}

}  // namespace tessaly::ai
