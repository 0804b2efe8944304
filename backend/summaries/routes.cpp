/*
 * Answers HTTP requests for chapter and scene summaries: storing, reading, listing and deleting
 * them, and having the model draft them. Handlers pull the project folder, chapter name and scene
 * number out of the query or JSON body, call the storage or drafting functions, and shape the
 * results as JSON. Bad input and absent items leave as thrown core errors, so a handler that
 * reaches its return has succeeded. No state is kept between requests; the drafting handlers share
 * one AI service, held by reference.
 */
#include "summaries/routes.hpp"

#include <charconv>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "documents/chapters.hpp"
#include "projects/project_arguments.hpp"
#include "summaries/drafting.hpp"
#include "summaries/storage.hpp"

namespace tessaly::summaries {
namespace {

using core::ApiRequest;
using nlohmann::json;
using projects::project_in_body;
using projects::project_in_query;

// Accepts the text only if the whole of it is one number that fits an int: "12" gives 12, while
// "", "3x", " 3" and "+3" are refused. Zero and negatives do parse here and are turned away later,
// by require_index in storage.
int index_query(const ApiRequest& req) {
  std::string text = req.query("index");
  int index = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (error != std::errc() || end != text.data() + text.size())
    throw core::bad_request(
        fmt::format("The scene number must be a whole number, not '{}'.", text));
  return index;
}

// The range is tested while the value is still a long long, so a huge number is refused instead of
// being narrowed into a valid-looking index.
int index_body(const json& body) {
  long long index = core::require_integer(body, "index");
  if (index < 1 || index > 9999) throw core::bad_request("Scene numbers run from 1 to 9999.");
  return static_cast<int>(index);
}

// Leaves the contents out, so that listings stay small; a client fetches one scene's text by its
// index.
json scene_headers(const std::vector<SceneSummary>& scenes) {
  json list = json::array();
  for (const auto& scene : scenes) list.push_back({{"index", scene.index}, {"title", scene.title}});
  return list;
}

/// The project and chapter a drafting request names, with the caller's hang-up as cancellation.
SummaryRequest summary_request(const ApiRequest& req, std::string feature) {
  const json& body = req.body();
  SummaryRequest out;
  out.root = project_in_body(req, "project_path");
  // Needs out.root already set, because the chapter's path is resolved against the project.
  out.chapter_filename =
      documents::chapter_filename_from_path(out.root, core::require_string(body, "chapter_path"));
  out.content_mode = core::optional_string(body, "content_mode").value_or("general");
  out.model = core::optional_string(body, "model");
  // Holds the request by reference, so the SummaryRequest must not outlive the handler that built
  // it.
  out.cancelled = [&req] { return req.caller_gone(); };
  out.spend = ai::spend_for(req, std::move(feature), out.root);
  return out;
}

// Reading a summary that was never stored is an ordinary answer with "exists" false and empty
// text, whereas deleting one is a 404. Clients can therefore open an editor on any chapter without
// handling an error first.
void register_storage_routes(core::HttpApi& api) {
  api.get("/api/documents/chapter-summary", [](const ApiRequest& req) {
    auto content = read_chapter_summary(project_in_query(req), req.query("chapter_filename"));
    return json{{"content", content.value_or("")}, {"exists", content.has_value()}};
  });
  api.post("/api/documents/chapter-summary", [](const ApiRequest& req) {
    fs::path root = project_in_body(req);
    write_chapter_summary(root, core::require_string(req.body(), "chapter_filename"),
                          core::require_string(req.body(), "content"));
    return json{{"saved", true}};
  });
  api.del("/api/documents/chapter-summary", [](const ApiRequest& req) {
    if (!delete_chapter_summary(project_in_query(req), req.query("chapter_filename")))
      throw core::not_found("This chapter has no summary.");
    return json{{"deleted", true}};
  });
  api.get("/api/documents/scene-summary", [](const ApiRequest& req) {
    fs::path root = project_in_query(req);
    int index = index_query(req);
    auto scene = read_scene_summary(root, req.query("chapter_filename"), index);
    return json{{"index", index},
                {"title", scene ? scene->title : ""},
                {"content", scene ? scene->content : ""},
                {"exists", scene.has_value()}};
  });
  api.post("/api/documents/scene-summary", [](const ApiRequest& req) {
    fs::path root = project_in_body(req);
    const json& body = req.body();
    // The scene's file is rewritten whole, so a post without a title replaces an earlier title
    // with an empty one.
    SceneSummary scene{index_body(body), core::optional_string(body, "title").value_or(""),
                       core::require_string(body, "content")};
    write_scene_summary(root, core::require_string(body, "chapter_filename"), scene);
    return json{{"saved", true}, {"index", scene.index}};
  });
  api.del("/api/documents/scene-summary", [](const ApiRequest& req) {
    fs::path root = project_in_query(req);
    int index = index_query(req);
    // An index below 1 never gets as far as this 404: storage throws a bad request for it first.
    if (!delete_scene_summary(root, req.query("chapter_filename"), index))
      throw core::not_found(fmt::format("Scene {} has no summary.", index));
    return json{{"deleted", true}};
  });
  api.get("/api/documents/scene-summaries", [](const ApiRequest& req) {
    return scene_headers(
        list_scene_summaries(project_in_query(req), req.query("chapter_filename")));
  });
  api.get("/api/documents/chapter-summaries", [](const ApiRequest& req) {
    fs::path root = project_in_query(req);
    json list = json::array();
    // The relative path below repeats the layout that chapter_summary_path builds, so the two must
    // change together.
    for (const auto& chapter : chapters_with_summary(root))
      list.push_back({{"chapter_filename", chapter},
                      {"chapter_title", documents::stored_chapter_title(root, chapter)},
                      {"summary_filename", "summaries/chapters/" + chapter}});
    return list;
  });
  api.get("/api/documents/all-scene-summaries", [](const ApiRequest& req) {
    fs::path root = project_in_query(req);
    json list = json::array();
    // Scene files are read twice, once to find chapters that have any and once for their titles.
    // No lock spans the two reads, so a chapter whose scenes are deleted in between appears with
    // an empty list.
    for (const auto& chapter : chapters_with_scene_summaries(root))
      list.push_back({{"chapter_filename", chapter},
                      {"chapter_title", documents::stored_chapter_title(root, chapter)},
                      {"scenes", scene_headers(list_scene_summaries(root, chapter))}});
    return list;
  });
}

// The handlers keep a reference to the AI service, which must live as long as the routes do. A
// chapter draft is already stored when its reply goes out; a scene draft is lost unless the client
// posts it to the scene-summary route.
void register_drafting_routes(core::HttpApi& api, ai::AiService& ai) {
  api.post("/api/ai/generate-chapter-summary", [&ai](const ApiRequest& req) {
    ai::AiReply reply = generate_chapter_summary(ai, summary_request(req, "chapter_summary"));
    return json{{"content", reply.content}, {"usage", reply.usage.to_json()}};
  });
  api.post("/api/ai/generate-scene-summary", [&ai](const ApiRequest& req) {
    const std::string scene_text = core::require_string(req.body(), "scene_text");
    const auto scene_title = core::nullable_string(req.body(), "scene_title");
    SceneSummaryDraft draft =
        generate_scene_summary(ai, summary_request(req, "scene_summary"), scene_text, scene_title);
    return json{
        {"title", draft.title}, {"content", draft.content}, {"usage", draft.usage.to_json()}};
  });
}

}  // namespace

void register_routes(core::HttpApi& api, ai::AiService& ai) {
  register_storage_routes(api);
  register_drafting_routes(api, ai);
}

}  // namespace tessaly::summaries
