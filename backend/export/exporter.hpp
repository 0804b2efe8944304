#pragma once
// The two exports: one combined file in exports/ that replaces the previous one atomically, and
// a snapshot, a new dated folder under exports/ with copies of the chosen files.
#include <filesystem>
#include <string>

#include "export/book.hpp"

namespace tessaly::exports {

struct ExportResult {
  std::string export_type;  // "full-manuscript" or "snapshot"
  std::string output_path;
  std::string message;
};

/// exports/<Title>.<md|txt|docx|epub|pdf>, or the file the author chose (an absolute path in an
/// existing folder; the format's extension is added when the name lacks it). Extras only go into
/// Markdown and plain text. The author's details the project does not set come from `author`.
ExportResult export_full_manuscript(const fs::path& root, const ExportRequest& request,
                                    const Author& author = {});

/// exports/snapshot-YYYY-MM-DD_HH-MM-SS/ with project.json, manuscript/ (the chosen chapters)
/// and, when chosen, their summaries, notes/ and profiles/. A second snapshot in the same second
/// gets a name of its own.
ExportResult export_snapshot(const fs::path& root, const ExportRequest& request);

}  // namespace tessaly::exports
