#pragma once
// The runs kept in pipeline/archive/: listed for the author to open, and restored in place of the
// current run's material (which is archived first, so a restore loses nothing).
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaly::pipeline {

namespace fs = std::filesystem;

/// {"archives": [{path, name, whole_run, files: [project-relative paths]}]}, newest first.
nlohmann::json archived_runs(const fs::path& root);

/// Puts the archive named by its project-relative path back: every top-level file and folder it
/// holds replaces the current one of that name, which moves into a new archive first. An archive
/// of a whole run brings its run state back with it. 400 for a path that is not an archive.
nlohmann::json restore_archived_run(const fs::path& root, std::string_view archive);

}  // namespace tessaly::pipeline
