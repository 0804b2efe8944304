#include "ai/routes.hpp"

#include "ai/ai_service.hpp"
#include "ai/provider_checks.hpp"
#include "core/json_fields.hpp"

namespace tessaly::ai {

void register_routes(core::HttpApi& api, AiService& ai) {
  api.get("/api/ai/models", [&ai](const core::ApiRequest&) {
    json list = json::array();
    for (const auto& model : ai.catalog().list()) list.push_back(model.to_json());
    return list;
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
