#pragma once
// Keeping earlier work: a fresh start or a reset moves the previous run's files into a dated
// archive folder, a revision copies the prose and reviews it will overwrite, and assembly takes a
// snapshot of every manuscript file it is about to replace.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::pipeline {

namespace fs = std::filesystem;

/// A new folder under `parent` named after the current time ("2025-03-01_09-30-00" + suffix,
/// made unique).
fs::path make_dated_folder(const fs::path& parent, std::string_view suffix = "");

/// Moves everything in pipeline/ but the archive, the snapshots and the manuscript ledger into
/// pipeline/archive/<date>/. Returns its project-relative path; nullopt when there was nothing.
std::optional<std::string> archive_run_material(const fs::path& root);

/// Copies these sub-folders of pipeline/ (those that exist) into pipeline/archive/<date>-<why>/.
/// Returns its project-relative path; nullopt when none existed.
std::optional<std::string> archive_copy(const fs::path& root, std::string_view why,
                                        const std::vector<std::string_view>& folders);

/// Copies the given manuscript files (names inside manuscript/) into
/// pipeline/snapshots/<date>/manuscript/ with a snapshot.json saying why. Returns the snapshot's
/// project-relative path.
std::string snapshot_manuscript(const fs::path& root, const std::vector<std::string>& filenames,
                                std::string_view reason);

}  // namespace tessaly::pipeline
