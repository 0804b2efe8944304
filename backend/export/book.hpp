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

enum class Format { markdown, txt, docx, epub };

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
};

/// Reads the body both export operations share (422 naming a missing or mistyped member).
ExportRequest parse_request(const nlohmann::json& body);

struct BookChapter {
  std::string filename;
  std::string title;
  std::string markdown;
};

struct Book {
  std::string id;  // the project's id, for the e-book's identifier
  std::string title;
  std::string description;
  std::vector<BookChapter> chapters;
};

/// The chosen chapters (each name confined to manuscript/; 404 for a missing one), duplicates
/// dropped, in the manuscript's order. 400 when nothing is chosen or there are no chapters.
Book gather_book(const fs::path& root, const std::optional<std::vector<std::string>>& chosen);

/// The file extension of a format ("md", "txt", "docx", "epub").
const char* extension(Format format);

}  // namespace tessaly::exports
