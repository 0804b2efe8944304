#include "documents/routes.hpp"

#include <charconv>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "documents/chapters.hpp"
#include "documents/manuscript.hpp"
#include "documents/outline_routes.hpp"
#include "documents/scene_split.hpp"
#include "documents/summaries.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::documents {
namespace {

using core::ApiRequest;
using nlohmann::json;

fs::path project_of(const ApiRequest& req) {
  return projects::require_project(req.query("folder_path"));
}
fs::path project_in_body(const ApiRequest& req) {
  return projects::require_project(core::require_string(req.body(), "folder_path"));
}

int index_query(const ApiRequest& req) {
  std::string text = req.query("index");
  int index = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (error != std::errc() || end != text.data() + text.size())
    throw core::bad_request(
        fmt::format("The scene number must be a whole number, not '{}'.", text));
  return index;
}

int index_body(const json& body) {
  long long index = core::require_integer(body, "index");
  if (index < 1 || index > 9999) throw core::bad_request("Scene numbers run from 1 to 9999.");
  return static_cast<int>(index);
}

json entry_json(const ChapterEntry& entry) {
  return {{"filename", entry.filename}, {"title", entry.title}, {"path", entry.path}};
}

json scene_headers(const std::vector<SceneSummary>& scenes) {
  json list = json::array();
  for (const auto& scene : scenes) list.push_back({{"index", scene.index}, {"title", scene.title}});
  return list;
}

void register_chapter_routes(core::HttpApi& api, const SavedHook& on_saved) {
  auto saved = [on_saved](const fs::path& root, std::string_view relpath) {
    if (on_saved) on_saved(root, relpath);
  };
  api.get("/api/documents/chapters", [](const ApiRequest& req) {
    json list = json::array();
    for (const auto& entry : list_chapters(project_of(req))) list.push_back(entry_json(entry));
    return list;
  });
  api.get("/api/documents/chapter", [](const ApiRequest& req) {
    fs::path root = project_of(req);
    std::string filename = req.query("filename");
    std::string content = read_chapter(root, filename);
    return json{
        {"filename", filename}, {"title", chapter_title(content, filename)}, {"content", content}};
  });
  api.post("/api/documents/chapter", [saved](const ApiRequest& req) {
    fs::path root = project_in_body(req);
    std::string filename = core::require_string(req.body(), "filename");
    write_chapter(root, filename, core::require_string(req.body(), "content"));
    saved(root, "manuscript/" + filename);
    return json{{"saved", true}, {"filename", filename}};
  });
  api.post("/api/documents/create-chapter", [](const ApiRequest& req) {
    fs::path root = project_in_body(req);
    return entry_json(create_chapter(root, core::require_string(req.body(), "title")));
  });
  api.post("/api/documents/rename-chapter", [](const ApiRequest& req) {
    fs::path root = project_in_body(req);
    std::string filename = core::require_string(req.body(), "filename");
    std::string title =
        rename_chapter(root, filename, core::require_string(req.body(), "new_title"));
    return json{{"filename", filename}, {"title", title}};
  });
  api.del("/api/documents/chapter", [](const ApiRequest& req) {
    fs::path root = project_of(req);
    std::string filename = req.query("filename");
    delete_chapter(root, filename);
    return json{{"deleted", filename}};
  });
  api.get("/api/documents/manuscript-content", [](const ApiRequest& req) {
    json list = json::array();
    for (auto& chapter : read_manuscript(project_of(req)))
      list.push_back({{"filename", std::move(chapter.filename)},
                      {"title", std::move(chapter.title)},
                      {"content", std::move(chapter.content)}});
    return list;
  });
  api.get("/api/documents/note", [](const ApiRequest& req) {
    fs::path root = project_of(req);
    std::string filename = req.query("filename");
    return json{{"filename", filename}, {"content", read_note(root, filename)}};
  });
  api.post("/api/documents/note", [saved](const ApiRequest& req) {
    fs::path root = project_in_body(req);
    std::string filename = core::require_string(req.body(), "filename");
    write_note(root, filename, core::require_string(req.body(), "content"));
    saved(root, "notes/" + filename);
    return json{{"saved", true}, {"filename", filename}};
  });
}

void register_summary_routes(core::HttpApi& api) {
  api.get("/api/documents/chapter-summary", [](const ApiRequest& req) {
    auto content = read_chapter_summary(project_of(req), req.query("chapter_filename"));
    return json{{"content", content.value_or("")}, {"exists", content.has_value()}};
  });
  api.post("/api/documents/chapter-summary", [](const ApiRequest& req) {
    fs::path root = project_in_body(req);
    write_chapter_summary(root, core::require_string(req.body(), "chapter_filename"),
                          core::require_string(req.body(), "content"));
    return json{{"saved", true}};
  });
  api.del("/api/documents/chapter-summary", [](const ApiRequest& req) {
    if (!delete_chapter_summary(project_of(req), req.query("chapter_filename")))
      throw core::not_found("This chapter has no summary.");
    return json{{"deleted", true}};
  });
  api.get("/api/documents/scene-summary", [](const ApiRequest& req) {
    fs::path root = project_of(req);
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
    SceneSummary scene{index_body(body), core::optional_string(body, "title").value_or(""),
                       core::require_string(body, "content")};
    write_scene_summary(root, core::require_string(body, "chapter_filename"), scene);
    return json{{"saved", true}, {"index", scene.index}};
  });
  api.del("/api/documents/scene-summary", [](const ApiRequest& req) {
    fs::path root = project_of(req);
    int index = index_query(req);
    if (!delete_scene_summary(root, req.query("chapter_filename"), index))
      throw core::not_found(fmt::format("Scene {} has no summary.", index));
    return json{{"deleted", true}};
  });
  api.get("/api/documents/scene-summaries", [](const ApiRequest& req) {
    return scene_headers(list_scene_summaries(project_of(req), req.query("chapter_filename")));
  });
  api.get("/api/documents/chapter-summaries", [](const ApiRequest& req) {
    fs::path root = project_of(req);
    json list = json::array();
    for (const auto& chapter : chapters_with_summary(root))
      list.push_back({{"chapter_filename", chapter},
                      {"chapter_title", stored_chapter_title(root, chapter)},
                      {"summary_filename", "summaries/chapters/" + chapter}});
    return list;
  });
  api.get("/api/documents/all-scene-summaries", [](const ApiRequest& req) {
    fs::path root = project_of(req);
    json list = json::array();
    for (const auto& chapter : chapters_with_scene_summaries(root))
      list.push_back({{"chapter_filename", chapter},
                      {"chapter_title", stored_chapter_title(root, chapter)},
                      {"scenes", scene_headers(list_scene_summaries(root, chapter))}});
    return list;
  });
}

}  // namespace

void register_routes(core::HttpApi& api, SavedHook on_saved) {
  register_chapter_routes(api, on_saved);
  register_outline_routes(api, on_saved);
  register_summary_routes(api);
  api.post("/api/ai/split-chapter-scenes", [](const ApiRequest& req) {
    fs::path root = projects::require_project(core::require_string(req.body(), "project_path"));
    SceneSplit split = split_stored_chapter(root, core::require_string(req.body(), "chapter_path"));
    json scenes = json::array();
    for (const auto& scene : split.scenes)
      scenes.push_back({{"index", scene.index}, {"title", scene.title}, {"text", scene.text}});
    return json{{"hr_count", split.hr_count}, {"scenes", scenes}};
  });
}

}  // namespace tessaly::documents
