#pragma once
// What an export is made of: the project's title and description and the chosen chapters'
// Markdown, in manuscript order; and the request that chooses them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::exports {

namespace fs = std::filesystem;

enum class Format { markdown, txt, docx, epub, pdf };

/// How a Word document looks: the book as typeset ("book") or a submission manuscript.
enum class DocxStyle { book, manuscript };

/// The page a PDF is printed on: trade paperback sizes, or a manuscript on office paper.
enum class PdfTrim { digest, trade, a5, letter, a4 };

struct Extras {
  bool chapter_summaries = false;
  bool scene_summaries = false;
  bool notes = false;
  bool profiles = false;
};

struct ExportRequest {
  Format format = Format::markdown;
  Extras extras;
  std::optional<std::vector<std::string>> chapter_filenames;  // nullopt: every chapter
  DocxStyle docx_style = DocxStyle::book;
  PdfTrim pdf_trim = PdfTrim::trade;
  std::string destination;  // a file the author chose; empty: exports/<Title>.<ext>
};

/// Reads the body both export operations share (422 naming a missing or mistyped member).
ExportRequest parse_request(const nlohmann::json& body);

struct BookChapter {
  std::string filename;
  std::string title;
  std::string markdown;
};

/// Who wrote the book, as the title page and the metadata name them.
struct Author {
  std::string name;
  std::string pen_name;
  std::string contact;  // lines

  /// The name the book is published under: the pen name when there is one.
  const std::string& byline() const { return pen_name.empty() ? name : pen_name; }
  /// The last word of the byline, for a manuscript's running header.
  std::string surname() const;
};

struct Book {
  std::string id;  // the project's id, for the e-book's identifier
  std::string title;
  std::string description;
  std::vector<BookChapter> chapters;
  Author author;
  std::string language = "en_US";
  std::optional<fs::path> cover;  // a JPEG or PNG in the project
};

/// The chosen chapters (each name confined to manuscript/; 404 for a missing one), duplicates
/// dropped, in the manuscript's order, with the project's details: each of the author's details
/// the project does not set comes from `settings_author`. 400 when nothing is chosen or there
/// are no chapters.
Book gather_book(const fs::path& root, const std::optional<std::vector<std::string>>& chosen,
                 const Author& settings_author = {});

/// The file extension of a format ("md", "txt", "docx", "epub", "pdf").
const char* extension(Format format);

}  // namespace tessaly::exports
