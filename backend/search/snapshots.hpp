#pragma once
// Copies of the files a replace is about to change, kept in the project's hidden
// .tessaly/snapshots/ folder (the newest 20), and putting them back.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::search {

namespace fs = std::filesystem;

constexpr size_t kSnapshotsKept = 20;

struct FileCopy {
  std::string relpath;  // project-relative
  std::string content;
};

/// <project>/.tessaly/snapshots
fs::path snapshots_root(const fs::path& root);

/// Stores the copies as a new snapshot, prunes the oldest beyond kSnapshotsKept, and returns the
/// snapshot's folder (absolute).
fs::path take_snapshot(const fs::path& root, const std::vector<FileCopy>& files);

/// Narrows a snapshot to the files a replace did change (a replace that failed part-way); with
/// none left the snapshot is removed.
void keep_in_snapshot(const fs::path& dir, const std::vector<std::string>& relpaths);

/// Puts every file of the snapshot back (each write atomic; nothing is written when any copy is
/// unreadable). `snapshot_dir` must name a snapshot folder of this project (400 otherwise, 404
/// when it is gone). Returns the restored project-relative paths.
std::vector<std::string> restore_snapshot(const fs::path& root, std::string_view snapshot_dir);

}  // namespace tessaly::search
