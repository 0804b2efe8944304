#pragma once
// Keeping earlier work: a fresh start or a reset moves the previous run's files into a dated
// archive folder, a revision copies the prose and reviews it will overwrite, and assembly takes a
// snapshot of every manuscript file it is about to replace.
#include <cstdint>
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

/// Moves these files and sub-folders of pipeline/ (those that exist and are not links) into
/// pipeline/archive/<date>-<why>/, so that nothing in them is read again. Returns its
/// project-relative path; nullopt when none existed.
std::optional<std::string> archive_move(const fs::path& root, std::string_view why,
                                        const std::vector<std::string_view>& names);

/// Copies these sub-folders of pipeline/ (those that exist) into pipeline/archive/<date>-<why>/.
/// Returns its project-relative path; nullopt when none existed.
std::optional<std::string> archive_copy(const fs::path& root, std::string_view why,
                                        const std::vector<std::string_view>& folders);

/// Copies the given manuscript files (names inside manuscript/) into
/// pipeline/snapshots/<date>/manuscript/ with a snapshot.json saying why. Returns the snapshot's
/// project-relative path.
std::string snapshot_manuscript(const fs::path& root, const std::vector<std::string>& filenames,
                                std::string_view reason);

/// What pipeline/archive/ and pipeline/snapshots/ each keep: folders younger than the age bound,
/// within the size bound, oldest dropped first; the newest folder always stays.
struct KeptRunBounds {
  int max_age_days = 90;
  std::uintmax_t max_bytes = 512ull * 1024 * 1024;
};

/// Removes the archives and snapshots beyond the bounds. A failure is logged, never thrown.
void prune_kept_runs(const fs::path& root, const KeptRunBounds& bounds = {});

}  // namespace tessaly::pipeline
