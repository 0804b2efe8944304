#include "export/book.hpp"

#include <algorithm>
#include <set>

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "documents/chapters.hpp"
#include "documents/storage.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::exports {

ExportRequest parse_request(const nlohmann::json& body) {
  ExportRequest request;
  std::string format = core::require_string(body, "format");
  if (format == "markdown") request.format = Format::markdown;
  else if (format == "txt") request.format = Format::txt;
  else if (format == "docx") request.format = Format::docx;
  else if (format == "epub") request.format = Format::epub;
  else throw core::unprocessable("The field 'format' must be one of: markdown, txt, docx, epub.");
  request.extras.chapter_summaries = core::optional_bool(body, "include_chapter_summaries").value_or(false);
  request.extras.scene_summaries = core::optional_bool(body, "include_scene_summaries").value_or(false);
  request.extras.notes = core::optional_bool(body, "include_notes").value_or(false);
  request.extras.profiles = core::optional_bool(body, "include_profiles").value_or(false);
  request.chapter_filenames = core::nullable_string_list(body, "chapter_filenames");
  return request;
}

Book gather_book(const fs::path& root, const std::optional<std::vector<std::string>>& chosen) {
  auto listed = documents::list_chapters(root);
  if (listed.empty()) throw core::bad_request("There are no chapters in manuscript/ to export.");
  std::set<std::string> wanted;
  if (chosen) {
    if (chosen->empty()) throw core::bad_request("Pick at least one chapter to export.");
    for (const auto& filename : *chosen) {
      documents::chapter_path(root, filename);  // a name that leaves manuscript/ is a 400
      bool exists = std::any_of(listed.begin(), listed.end(),
                                [&](const auto& entry) { return entry.filename == filename; });
      if (!exists) throw core::not_found("Chapter not found: " + filename);
      wanted.insert(filename);
    }
  }
  projects::ProjectMeta meta = projects::read_meta(root);
  Book book{meta.id, meta.title, meta.description, {}};
  for (const auto& entry : listed) {
    if (chosen && !wanted.contains(entry.filename)) continue;
    book.chapters.push_back({entry.filename, entry.title, documents::read_chapter(root, entry.filename)});
  }
  return book;
}

const char* extension(Format format) {
  switch (format) {
    case Format::markdown: return "md";
    case Format::txt: return "txt";
    case Format::docx: return "docx";
    case Format::epub: return "epub";
  }
  return "md";
}

}  // namespace tessaly::exports
