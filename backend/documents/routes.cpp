/*
 * Registers the document endpoints and translates between requests and the functions that store
 * chapters and notes. A handler finds the project first, then reads its other fields, calls the
 * storage function and builds the JSON reply; failures travel as exceptions, which no handler here
 * catches. Both the chapter and the note post go through save_from_body(), which hands back the
 * new version for the client's next save.
 */
#include "documents/routes.hpp"

#include <fmt/core.h>
#include "core/error.hpp"
#include "core/json_fields.hpp"

#include "documents/chapters.hpp"
#include "documents/document_saves.hpp"
#include "documents/history_routes.hpp"
#include "documents/manuscript.hpp"
#include "documents/outline_routes.hpp"
#include "documents/scene_split.hpp"
#include "projects/project_arguments.hpp"

namespace tessaly::documents {
namespace {

using core::ApiRequest;
using nlohmann::json;

using projects::project_in_body;
using projects::project_in_query;

// Turns a missing document into a 404 that names the kind and the file, so callers can use the
// result without a check. The text is moved out of the optional rather than copied.
DiskText require_document(const fs::path& root, DocKind kind, std::string_view filename) {
  auto disk = read_document(root, kind, filename);
  if (!disk)
    throw core::not_found(
        fmt::format("{} not found: {}", kind == DocKind::kChapter ? "Chapter" : "Note", filename));
  return std::move(*disk);
}

/// POST of a chapter or note: `content`, and `base_version` when the interface knows what it read.
/// A save that puts back a kept version (`restores_version`) is not the author's writing.
json save_from_body(const ApiRequest& req, DocKind kind, const SavedHook& saved) {
  fs::path root = project_in_body(req);
  std::string filename = core::require_string(req.body(), "filename");
  std::string content = core::require_string(req.body(), "content");
  const bool restores = core::optional_bool(req.body(), "restores_version").value_or(false);
  std::string before;
  // Fills `before` with the earlier text for the hook. If the save throws, neither the hook nor
  // the reply follows.
  std::string version = save_document(root, kind, filename, content,
                                      core::optional_string(req.body(), "base_version"), &before);
  // "01-x.md" becomes "manuscript/01-x.md" for a chapter and "notes/01-x.md" for a note.
  const std::string relpath = (kind == DocKind::kChapter ? "manuscript/" : "notes/") + filename;
  // SavedText holds views into relpath, before and content, which live only until this function
  // returns; a hook that keeps the text must copy it.
  if (saved && !restores) saved(root, {relpath, before, content});
  return json{{"saved", true}, {"filename", filename}, {"version", version}};
}

json entry_json(const ChapterEntry& entry) {
  return {{"filename", entry.filename}, {"title", entry.title}, {"path", entry.path}};
}

void register_chapter_routes(core::HttpApi& api, const DocumentHooks& hooks) {
  // This is a reference, yet `[saved]` below copies the std::function itself, so the handlers do
  // not depend on `hooks`, which may be a temporary default argument.
  const SavedHook& saved = hooks.on_saved;
  api.get("/api/documents/chapters", [](const ApiRequest& req) {
    json list = json::array();
    for (const auto& entry : list_chapters(project_in_query(req)))
      list.push_back(entry_json(entry));
    return list;
  });
  api.get("/api/documents/chapter", [](const ApiRequest& req) {
    fs::path root = project_in_query(req);
    std::string filename = req.query("filename");
    DiskText disk = require_document(root, DocKind::kChapter, filename);
    // The title is taken from the content before the reply moves that string away.
    std::string title = chapter_title(disk.content, filename);
    return json{{"filename", filename},
                {"title", std::move(title)},
                {"content", std::move(disk.content)},
                {"version", std::move(disk.version)}};
  });
  api.post("/api/documents/chapter", [saved](const ApiRequest& req) {
    return save_from_body(req, DocKind::kChapter, saved);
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
  api.del("/api/documents/chapter",
          [remove = hooks.remove_chapter_dependents](const ApiRequest& req) {
            fs::path root = project_in_query(req);
            std::string filename = req.query("filename");
            // The cleanup goes in as an argument, since it has to run before the chapter is
            // removed.
            delete_chapter(root, filename, remove);
            return json{{"deleted", filename}};
          });
  api.get("/api/documents/manuscript-content", [](const ApiRequest& req) {
    json list = json::array();
    // A non-const reference lets the chapter texts be moved into the reply instead of copied.
    for (auto& chapter : read_manuscript(project_in_query(req)))
      list.push_back({{"filename", std::move(chapter.filename)},
                      {"title", std::move(chapter.title)},
                      {"content", std::move(chapter.content)}});
    return list;
  });
  api.get("/api/documents/note", [](const ApiRequest& req) {
    fs::path root = project_in_query(req);
    std::string filename = req.query("filename");
    DiskText disk = require_document(root, DocKind::kNote, filename);
    return json{{"filename", filename},
                {"content", std::move(disk.content)},
                {"version", std::move(disk.version)}};
  });
  api.post("/api/documents/note",
           [saved](const ApiRequest& req) { return save_from_body(req, DocKind::kNote, saved); });
}

}  // namespace

void register_routes(core::HttpApi& api, const DocumentHooks& hooks) {
  register_chapter_routes(api, hooks);
  register_outline_routes(api, hooks.on_saved);
  register_history_routes(api);
  api.post("/api/ai/split-chapter-scenes", [](const ApiRequest& req) {
    // This endpoint takes the project from "project_path" rather than the default field.
    fs::path root = project_in_body(req, "project_path");
    SceneSplit split = split_stored_chapter(root, core::require_string(req.body(), "chapter_path"));
    json scenes = json::array();
    for (const auto& scene : split.scenes)
      scenes.push_back({{"index", scene.index}, {"title", scene.title}, {"text", scene.text}});
    // hr_count cannot be derived from the scenes: a break at the very start of the chapter is
    // counted but adds no scene.
    return json{{"hr_count", split.hr_count}, {"scenes", scenes}};
  });
}

}  // namespace tessaly::documents
