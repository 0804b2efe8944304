/*
 * Connects the outline form to its HTTP endpoints. Reading turns the parsed outline into JSON.
 * Saving and previewing share edit_from(), which checks the whole form before the outline is
 * written, so a bad field fails the request with nothing saved. Applying a template bypasses the
 * edit path: it stores the template's text as the outline note under the folder lock and does not
 * call the saved hook.
 */
#include "documents/outline_routes.hpp"

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "documents/document_saves.hpp"
#include "documents/outline.hpp"
#include "projects/project_meta.hpp"
#include "projects/project_service.hpp"

namespace tessaly::documents {
namespace {

using core::ApiRequest;
using nlohmann::json;

json document_json(const OutlineDocument& document) {
  // Starts as an array, so an outline without sections is sent as [] and not null.
  json sections = json::array();
  for (const auto& section : document.sections)
    sections.push_back({{"heading", section.heading}, {"content", section.content}});
  return {{"frontmatter", document.header.to_json()},
          {"preamble", document.preamble},
          {"sections", sections},
          {"exists", document.exists}};
}

OutlineEdit edit_from(const json& body) {
  OutlineEdit edit;
  const json& header = core::require_object(body, "frontmatter");
  // Only a key that was sent is copied, so a field left out keeps the value a fresh OutlineEdit
  // has; the sign is checked only when there is a number.
  if (header.contains("target_word_count")) {
    auto target = core::nullable_integer(header, "target_word_count");
    if (target && *target < 0)
      throw core::unprocessable("The field 'target_word_count' must not be negative.");
    edit.target_word_count = target;
  }
  for (auto key : kExpectedKeys)
    if (auto names = core::optional_string_list(header, key))
      edit.expected[std::string(key)] = *names;
  edit.chapters = core::optional_array(header, "chapters");
  edit.preamble = core::require_string(body, "preamble");
  for (const json& section : core::require_array(body, "sections")) {
    if (!section.is_object())
      throw core::unprocessable("Each entry of 'sections' must be an object.");
    edit.sections.push_back(
        {core::require_string(section, "heading"), core::require_string(section, "content")});
  }
  return edit;
}

}  // namespace

void register_outline_routes(core::HttpApi& api, const SavedHook& on_saved) {
  api.get("/api/documents/outline", [](const ApiRequest& req) {
    return document_json(read_outline(projects::require_project(req.query("folder_path"))));
  });
  // The hook is captured by copy, as the handler runs after this function has returned and the
  // reference may be gone.
  api.post("/api/documents/outline", [on_saved](const ApiRequest& req) {
    fs::path root = projects::require_project(core::require_string(req.body(), "folder_path"));
    save_outline(root, edit_from(req.body()));
    // Reached only when the save did not throw. The test is needed because calling an empty
    // std::function throws.
    if (on_saved) on_saved(root, {"notes/outline.md", {}, {}});
    return json{{"saved", true}};
  });
  // What a save would write, for the journal of unsaved text.
  api.post("/api/documents/outline/text", [](const ApiRequest& req) {
    fs::path root = projects::require_project(core::require_string(req.body(), "folder_path"));
    return json{{"text", outline_text(root, edit_from(req.body()))}};
  });
  // The outline is a note, so replacing it with a template is a save that keeps its history.
  api.post("/api/projects/apply-outline-template", [](const ApiRequest& req) {
    fs::path root = projects::require_project(core::require_string(req.body(), "root_path"));
    std::string type = core::require_string(req.body(), "template_type");
    std::string content = projects::outline_template_text(type);
    // Held until the handler returns, so the saved text and the recorded template type change
    // under one lock.
    auto lock = core::lock_folder(root);
    save_document(root, DocKind::kNote, "outline.md", content);
    projects::record_outline_template(root, type);
    return json{{"content", std::move(content)}, {"outline_template", std::move(type)}};
  });
}

}  // namespace tessaly::documents
