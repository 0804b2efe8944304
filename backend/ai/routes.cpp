#include "ai/routes.hpp"

#include "ai/ai_service.hpp"
#include "ai/provider_checks.hpp"
#include "ai/summary_generation.hpp"
#include "core/json_fields.hpp"
#include "documents/chapters.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::ai {
namespace {

/// The project and chapter an AI summary request names, with the caller's hang-up as cancellation.
SummaryRequest summary_request(const core::ApiRequest& req) {
  const json& body = req.body();
  SummaryRequest out;
  out.root = projects::require_project(core::require_string(body, "project_path"));
  out.chapter_filename = documents::chapter_filename_from_path(out.root, core::require_string(body, "chapter_path"));
  out.content_mode = core::optional_string(body, "content_mode").value_or("general");
  out.model = core::optional_string(body, "model");
  out.cancelled = [&req] { return req.caller_gone(); };
  return out;
}

}  // namespace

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

  api.post("/api/ai/generate-chapter-summary", [&ai](const core::ApiRequest& req) {
    AiReply reply = generate_chapter_summary(ai, summary_request(req));
    return json{{"content", reply.content}, {"usage", reply.usage.to_json()}};
  });
  api.post("/api/ai/generate-scene-summary", [&ai](const core::ApiRequest& req) {
    const std::string scene_text = core::require_string(req.body(), "scene_text");
    const auto scene_title = core::nullable_string(req.body(), "scene_title");
    SceneSummaryDraft draft =
        generate_scene_summary(ai, summary_request(req), scene_text, scene_title);
    return json{
        {"title", draft.title}, {"content", draft.content}, {"usage", draft.usage.to_json()}};
  });
}

}  // namespace tessaly::ai
