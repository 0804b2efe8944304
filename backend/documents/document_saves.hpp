#pragma once
// Saving a chapter or a note safely beside other editors: the save can name the version it was
// based on, and the version it replaces goes into the history.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "documents/history.hpp"

namespace tessaly::documents {

namespace fs = std::filesystem;

/// The file of a chapter (in manuscript/) or a note (in notes/); 400 for a bad name.
fs::path document_path(const fs::path& root, DocKind kind, std::string_view filename);

/// A document as it is on disk.
struct DiskText {
  std::string content;
  std::string version;
};

/// The document's text and version; nullopt when the file does not exist.
std::optional<DiskText> read_document(const fs::path& root, DocKind kind,
                                      std::string_view filename);

/// Writes the document atomically and returns its new version. With `base_version` it first
/// checks the file on disk: when that is no longer the version the author's text was based on,
/// nothing is written and a 409 names the file's current `version` and `content` (both null
/// when the file is gone). The version it replaces is kept in the history; `replaced`, when
/// given, receives its text (empty for a new file).
std::string save_document(const fs::path& root, DocKind kind, std::string_view filename,
                          std::string_view content,
                          const std::optional<std::string>& base_version = std::nullopt,
                          std::string* replaced = nullptr);

/// Writes a project file named by its path inside the project: a chapter or a note through
/// save_document (so its history is kept), any other file atomically.
void save_project_file(const fs::path& root, std::string_view relpath, std::string_view content);

}  // namespace tessaly::documents
