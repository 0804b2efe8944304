/*
 * Connects the HTTP endpoints for drafts to the journal. Each handler first resolves the project,
 * from the body when it changes something and from the query when it lists, then calls one journal
 * function and shapes the result as JSON. No handler catches errors, so a refused path or an
 * oversized text leaves it as the exception the journal threw.
 */
#include "drafts/routes.hpp"

#include <fmt/chrono.h>

#include "core/json_fields.hpp"
#include "drafts/journal.hpp"
#include "projects/project_arguments.hpp"

namespace tessaly::drafts {
namespace {

using core::ApiRequest;
using nlohmann::json;

// Gives one instant in two forms, a readable text and a number that can be compared directly.
json time_json(core::TimePoint time) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  return {{"saved_at", fmt::format("{:%Y-%m-%dT%H:%M:%S}Z",
                                   std::chrono::time_point_cast<std::chrono::milliseconds>(time))},
          {"saved_at_ms", ms}};
}

}  // namespace

void register_routes(core::HttpApi& api) {
  api.put("/api/drafts", [](const ApiRequest& req) {
    const auto root = projects::project_in_body(req);
    const std::string relpath = core::require_string(req.body(), "relpath");
    const std::string text = core::require_string(req.body(), "text");
    return time_json(keep_draft(root, relpath, text));
  });
  api.post("/api/drafts/discard", [](const ApiRequest& req) {
    const auto root = projects::project_in_body(req);
    // Discarding a draft that was never kept is no error; the answer is then false.
    return json{{"discarded", discard_draft(root, core::require_string(req.body(), "relpath"))}};
  });
  api.get("/api/drafts", [](const ApiRequest& req) {
    json list = json::array();
    for (const auto& draft : recoverable_drafts(projects::project_in_query(req))) {
      // Starts from the time members and adds the rest, keeping the journal's newest-first order.
      json item = time_json(draft.entry.saved_at);
      item["relpath"] = draft.entry.relpath;
      item["text"] = draft.entry.text;
      item["file_exists"] = draft.file_exists;
      list.push_back(std::move(item));
    }
    return list;
  });
}

}  // namespace tessaly::drafts
