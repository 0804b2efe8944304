/*
 * Binds the pipeline's HTTP paths to handlers that unpack a request and pass it on. Each handler
 * first resolves the project, from the query for GET and from the body for POST, then reads its
 * other fields and calls the shared PipelineService or a free function. The run's own steps go
 * through that one service, while the estimate, chat, archives and outputs are served without it.
 */
#include "pipeline/routes.hpp"

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "pipeline/archived_runs.hpp"
#include "pipeline/assembly.hpp"
#include "pipeline/companion.hpp"
#include "pipeline/outputs.hpp"
#include "pipeline/pipeline_service.hpp"
#include "pipeline/run_estimate.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::pipeline {
namespace {

using core::ApiRequest;

constexpr long long kMaxChapter = 100'000;

fs::path project_of(const ApiRequest& req) {
  return projects::require_project(req.query("project_path"));
}

fs::path project_in_body(const ApiRequest& req) {
  return projects::require_project(core::require_string(req.body(), "project_path"));
}

// An absent chapter is returned as nullopt rather than refused, which leaves the choice to the
// operation; PipelineService and the chat receive it as an optional.
std::optional<int> chapter_in(const json& body, std::string_view key) {
  auto chapter = core::optional_integer(body, key);
  if (!chapter) return std::nullopt;
  // The range is checked on the wide integer before the cast, so the narrowing to int cannot
  // change the value: 0 and 100001 are refused, 1 and 100000 pass.
  if (*chapter < 1 || *chapter > kMaxChapter)
    throw core::bad_request(fmt::format("'{}' must be a chapter number from 1 up.", key));
  return static_cast<int>(*chapter);
}

}  // namespace

void register_routes(core::HttpApi& api, ai::AiService& ai) {
  // The handlers capture this pointer by value, so the service lives as long as any of them does
  // and they all work on the same instance.
  auto service = std::make_shared<PipelineService>(ai);

  api.get("/api/pipeline/run-state",
          [service](const ApiRequest& req) { return service->run_state(project_of(req)); });
  api.get("/api/pipeline/check-existing",
          [service](const ApiRequest& req) { return service->existing_material(project_of(req)); });
  // `ai` is captured by reference here and in the chat handler, so it must outlive the registered
  // routes.
  api.get("/api/pipeline/estimate",
          [&ai](const ApiRequest& req) { return estimate_run(ai, project_of(req)); });
  api.post("/api/pipeline/start-run", [service](const ApiRequest& req) {
    const json& body = req.body();
    const fs::path root = project_in_body(req);
    // The braces fill the options by position: name, instructions, rerun mode. Absent fields
    // become "", "" and "fresh".
    return service->start(root, {core::optional_string(body, "project_name").value_or(""),
                                 core::optional_string(body, "instructions").value_or(""),
                                 core::optional_string(body, "rerun_mode").value_or("fresh")});
  });
  api.post("/api/pipeline/advance-phase", [service](const ApiRequest& req) {
    const fs::path root = project_in_body(req);
    // The callback refers to the request itself, so it may be called only while this handler is
    // still running; work that outlasts the handler must not keep it.
    return service->advance(root, core::optional_string(req.body(), "instructions").value_or(""),
                            [&req] { return req.caller_gone(); },
                            ai::spend_for(req, "pipeline", root));
  });
  api.post("/api/pipeline/cancel-phase", [service](const ApiRequest& req) {
    return service->cancel_phase(project_in_body(req));
  });
  api.post("/api/pipeline/set-override", [service](const ApiRequest& req) {
    const json& body = req.body();
    // The project is resolved in a statement of its own, so its error comes before those of the
    // other fields. The call's arguments below have no fixed order of evaluation, so with several
    // bad fields any one of them may be reported.
    const fs::path root = project_in_body(req);
    return service->set_override(root, core::require_string(body, "phase"),
                                 chapter_in(body, "chapter"),
                                 core::require_string(body, "content"));
  });
  api.post("/api/pipeline/reset-run",
           [service](const ApiRequest& req) { return service->reset(project_in_body(req)); });
  api.post("/api/pipeline/rerun-phase", [service](const ApiRequest& req) {
    const json& body = req.body();
    const fs::path root = project_in_body(req);
    return service->rerun(root, core::require_string(body, "phase"), chapter_in(body, "chapter"));
  });
  api.post("/api/pipeline/update-instructions", [service](const ApiRequest& req) {
    const fs::path root = project_in_body(req);
    return service->update_instructions(root, core::require_string(req.body(), "instructions"));
  });
  api.post("/api/pipeline/chat", [&ai](const ApiRequest& req) {
    const json& body = req.body();
    CompanionRequest request;
    // The root has to be set before `spend` below, which is built from it.
    request.root = project_in_body(req);
    request.messages = parse_companion_messages(body);
    request.model_id = core::optional_string(body, "model_id");
    request.context_artifact = core::optional_string(body, "context_artifact");
    request.context_chapter = chapter_in(body, "context_chapter");
    // As in advance-phase, this callback holds a reference to the request and must not be used
    // after the reply is returned.
    request.cancelled = [&req] { return req.caller_gone(); };
    request.spend = ai::spend_for(req, "pipeline_chat", request.root);
    return companion_reply(ai, request);
  });
  api.get("/api/pipeline/assembly-preview",
          [](const ApiRequest& req) { return assembly_preview(project_of(req)); });
  api.get("/api/pipeline/archives",
          [](const ApiRequest& req) { return archived_runs(project_of(req)); });
  api.post("/api/pipeline/restore-archive", [](const ApiRequest& req) {
    const fs::path root = project_in_body(req);
    return restore_archived_run(root, core::require_string(req.body(), "archive"));
  });
  api.get("/api/pipeline/outputs",
          [](const ApiRequest& req) { return output_catalogue(project_of(req)); });
  api.get("/api/pipeline/output-file",
          [](const ApiRequest& req) { return output_file(project_of(req), req.query("path")); });
}

}  // namespace tessaly::pipeline
