/*
 * Turns an export request into typed options and collects the book those options apply to.
 * parse_request maps the names in the body to enums and fills in defaults; gather_book then reads
 * the chosen chapters and the project's details into one Book that holds its own copies of the
 * texts. The checks on the choice come before any chapter is read, so a bad name fails early.
 */
#include "export/book.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/text.hpp"
#include "documents/chapters.hpp"
#include "documents/storage.hpp"
#include "projects/project_cover.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::exports {

ExportRequest parse_request(const nlohmann::json& body) {
  ExportRequest request;
  // The format is the one member that must be present; the others fall back to defaults when
  // absent.
  std::string format = core::require_string(body, "format");
  if (format == "markdown") request.format = Format::markdown;
  else if (format == "txt") request.format = Format::txt;
  else if (format == "docx") request.format = Format::docx;
  else if (format == "epub") request.format = Format::epub;
  else if (format == "pdf") request.format = Format::pdf;
  else throw core::unprocessable("The field 'format' must be one of: markdown, txt, docx, epub, pdf.");
  std::string style = core::optional_string(body, "docx_style").value_or("book");
  if (style == "manuscript") request.docx_style = DocxStyle::manuscript;
  else if (style != "book") throw core::unprocessable("The field 'docx_style' must be book or manuscript.");
  // Built once, on the first call. The names here and in the error message below must be kept in
  // step.
  static const std::map<std::string, PdfTrim, std::less<>> trims{
      {"5.5x8.5", PdfTrim::digest}, {"6x9", PdfTrim::trade}, {"a5", PdfTrim::a5},
      {"letter", PdfTrim::letter}, {"a4", PdfTrim::a4}};
  auto trim = trims.find(core::optional_string(body, "pdf_trim").value_or("6x9"));
  if (trim == trims.end())
    throw core::unprocessable("The field 'pdf_trim' must be one of: 5.5x8.5, 6x9, a5, letter, a4.");
  request.pdf_trim = trim->second;
  request.destination = core::nullable_string(body, "destination").value_or("");
  request.extras.chapter_summaries = core::optional_bool(body, "include_chapter_summaries").value_or(false);
  request.extras.scene_summaries = core::optional_bool(body, "include_scene_summaries").value_or(false);
  request.extras.notes = core::optional_bool(body, "include_notes").value_or(false);
  request.extras.profiles = core::optional_bool(body, "include_profiles").value_or(false);
  request.chapter_filenames = core::nullable_string_list(body, "chapter_filenames");
  return request;
}

// "Jane Doe" gives "Doe", a single word gives itself and an empty byline gives empty text. A
// suffix counts as the last word, so "Jane Doe Jr." gives "Jr.".
std::string Author::surname() const {
  std::string_view whole = core::trim_view(byline());
  size_t space = whole.find_last_of(" \t");
  return std::string(space == std::string_view::npos ? whole : whole.substr(space + 1));
}

Book gather_book(const fs::path& root, const std::optional<std::vector<std::string>>& chosen,
                 const Author& settings_author) {
  auto listed = documents::list_chapters(root);
  if (listed.empty()) throw core::bad_request("There are no chapters in manuscript/ to export.");
  // A set only answers whether a chapter was chosen. Order comes from the listing, so choosing c,
  // a, a exports a, then c.
  std::set<std::string> wanted;
  if (chosen) {
    if (chosen->empty()) throw core::bad_request("Pick at least one chapter to export.");
    for (const auto& filename : *chosen) {
      // Called for its check alone. It comes before the lookup so that such a name is refused as a
      // bad request and not reported as missing.
      documents::chapter_path(root, filename);  // a name that leaves manuscript/ is a 400
      bool exists = std::any_of(listed.begin(), listed.end(),
                                [&](const auto& entry) { return entry.filename == filename; });
      if (!exists) throw core::not_found("Chapter not found: " + filename);
      wanted.insert(filename);
    }
  }
  projects::ProjectMeta meta = projects::read_meta(root);
  // Only an unset detail falls back to the settings. A pen name the project sets to empty text
  // stays empty and so hides the one in the settings.
  Author author{meta.author_name.value_or(settings_author.name), meta.pen_name.value_or(settings_author.pen_name),
                meta.author_contact.value_or(settings_author.contact)};
  // The values follow the order of Book's members, so a member added in the middle must be added
  // here too. The empty braces are the chapters, filled below.
  Book book{meta.id, meta.title, meta.description, {}, std::move(author), meta.language, projects::cover_file(root)};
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
    case Format::pdf: return "pdf";
  }
  // Reached only by a value outside the enum. The switch has no default, which lets a compiler
  // warn when a new format lacks a case.
  return "md";
}

}  // namespace tessaly::exports
