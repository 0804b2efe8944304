/*
 * Exposes the editor pass and the suggestion revision as two POST endpoints. Each handler turns
 * the JSON body into a typed request, runs it to the end and turns the result back into JSON.
 * Errors thrown while reading fields or calling the model are not caught here and leave the
 * handler.
 */
#include "advisor/routes.hpp"

#include "advisor/editor_pass.hpp"
#include "advisor/revision.hpp"
#include "core/json_fields.hpp"
#include "projects/project_arguments.hpp"

namespace tessaly::advisor {
namespace {

using core::ApiRequest;
using nlohmann::json;

/// The project a request names in `project_path`, which may be null.
std::optional<std::filesystem::path> named_project(const ApiRequest& req) {
  if (!core::nullable_string(req.body(), "project_path")) return std::nullopt;
  return projects::project_in_body(req, "project_path");
}

PassRequest pass_request(const ApiRequest& req) {
  const json& body = req.body();
  PassRequest out;
  out.pass = core::require_string(body, "category");
  out.subcategories = core::optional_string_list(body, "subcategories").value_or(
      std::vector<std::string>{});
  out.text = core::require_string(body, "chapter_text");
  out.is_selection = core::optional_bool(body, "is_selection").value_or(false);
  out.chips = ai::parse_context_chips(body);
  out.model = core::nullable_string(body, "model_id");
  out.content_mode = core::nullable_string(body, "content_mode").value_or("general");
  out.root = named_project(req);
  out.chapter_filename = core::nullable_string(body, "chapter_filename");
  // The callback holds req by reference, so the PassRequest must not outlive the request. The
  // handler keeps to this by using it up before returning.
  out.cancelled = [&req] { return req.caller_gone(); };
  // Reads out.root, so it has to come after named_project. Without a project the tag carries an
  // empty path.
  out.spend = ai::spend_for(req, "advisor_pass", out.root.value_or(std::filesystem::path()));
  return out;
}

RevisionRequest revision_request(const ApiRequest& req) {
  const json& body = req.body();
  RevisionRequest out;
  out.quote = core::require_string(body, "quote");
  // A null suggestion becomes "", which revise_suggestion replaces with the quote.
  out.current_suggestion = core::nullable_string(body, "current_suggestion").value_or("");
  out.modifier = core::require_string(body, "modifier");
  out.chips = ai::parse_context_chips(body);
  out.model = core::nullable_string(body, "model_id");
  out.content_mode = core::nullable_string(body, "content_mode").value_or("general");
  out.root = named_project(req);
  out.cancelled = [&req] { return req.caller_gone(); };
  out.spend = ai::spend_for(req, "advisor_revision", out.root.value_or(std::filesystem::path()));
  return out;
}

}  // namespace

// Both handlers keep a reference to ai, which must outlive their registration in api.
void register_routes(core::HttpApi& api, ai::AiService& ai) {
  api.post("/api/ai/editor-pass", [&ai](const ApiRequest& req) {
    const PassResult result = run_editor_pass(ai, pass_request(req));
    // Starting from an explicit array makes a pass without issues answer [] instead of null.
    json issues = json::array();
    for (const auto& issue : result.issues) issues.push_back(issue.to_json());
    return json{{"issues", issues}, {"usage", result.usage.to_json()}};
  });
  api.post("/api/ai/revise-suggestion", [&ai](const ApiRequest& req) {
    const Revision revision = revise_suggestion(ai, revision_request(req));
    return json{{"suggestion", revision.suggestion}, {"usage", revision.usage.to_json()}};
  });
}

}  // namespace tessaly::advisor
