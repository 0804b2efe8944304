/*
 * Stores copies of files in a new folder per snapshot and writes them back on request. Each folder
 * holds the copies under their project-relative paths and a manifest listing them. The manifest is
 * written last and decides what a restore reads, so narrowing a snapshot just rewrites it. Folder
 * names sort by time, which lets pruning find the oldest without opening anything.
 */
#include "search/snapshots.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/paths.hpp"
#include "documents/document_saves.hpp"

namespace tessaly::search {
namespace {

constexpr const char* kManifest = "manifest.json";
constexpr const char* kFilesFolder = "files";  // the copies, under their project-relative paths

/// "20250301-093000-123-0007": sorts in the order snapshots were taken.
std::string snapshot_name() {
  // Shared by the whole process, this tells apart snapshots taken in the same millisecond; it
  // returns to 0000 after 9999.
  static std::atomic<unsigned> sequence{0};
  using namespace std::chrono;
  auto now = core::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm utc{};
  // UTC keeps the names in order when local clocks change for daylight saving.
  gmtime_r(&seconds, &utc);
  auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  return fmt::format("{}-{:03}-{:04}", stamp, millis, sequence++ % 10000);
}

// Sorted names put the oldest first: with 23 folders, indexes 0 to 2 are removed and 20 stay.
// Folders without a manifest count too, symlinks and plain files do not, and a failed removal is
// ignored.
void prune(const fs::path& folder) {
  std::vector<fs::path> snapshots;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) snapshots.push_back(entry.path());
  if (snapshots.size() <= kSnapshotsKept) return;
  std::sort(snapshots.begin(), snapshots.end());
  for (size_t i = 0; i + kSnapshotsKept < snapshots.size(); ++i) fs::remove_all(snapshots[i], ec);
}

void write_manifest(const fs::path& dir, const std::vector<std::string>& relpaths) {
  core::write_file_atomic(dir / kManifest, nlohmann::json{{"files", relpaths}}.dump(2) + "\n");
}

fs::path named_snapshot(const fs::path& root, std::string_view snapshot_dir) {
  std::string absolute(snapshot_dir);
  if (!snapshot_dir.empty() && snapshot_dir.front() != '/')
    absolute = (root / fs::path(absolute)).string();
  // The path is rebuilt from the snapshots folder and the checked name, instead of using the
  // caller's path as it came.
  fs::path dir = snapshots_root(root) /
                 core::name_in(root, ".tessaly/snapshots", absolute, core::Entry::kFolder);
  std::error_code ec;
  if (!fs::is_regular_file(dir / kManifest, ec))
    throw core::not_found("That snapshot no longer exists.");
  return dir;
}

}  // namespace

fs::path snapshots_root(const fs::path& root) {
  return core::project_folder(root, ".tessaly/snapshots");
}

fs::path take_snapshot(const fs::path& root, const std::vector<FileCopy>& files) {
  fs::path folder = snapshots_root(root);
  core::create_folders(folder);
  fs::path dir = core::unique_child(folder, snapshot_name());
  std::vector<std::string> listed;
  for (const auto& file : files) {
    core::write_file_atomic(core::confine_relative(dir / kFilesFolder, file.relpath), file.content);
    listed.push_back(file.relpath);
  }
  // The manifest comes last: a snapshot without one was never finished.
  write_manifest(dir, listed);
  // Runs after the new snapshot is complete, so that one counts among those kept.
  prune(folder);
  return dir;
}

void keep_in_snapshot(const fs::path& dir, const std::vector<std::string>& relpaths) {
  if (relpaths.empty()) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    return;
  }
  // Copies of the dropped files stay in the folder, but a restore follows the manifest and does
  // not touch them.
  write_manifest(dir, relpaths);
}

std::vector<std::string> restore_snapshot(const fs::path& root, std::string_view snapshot_dir) {
  fs::path dir = named_snapshot(root, snapshot_dir);
  auto manifest_text = core::read_file(dir / kManifest);
  // With exceptions off, missing or malformed text parses to a discarded value, which is not an
  // object and so is refused below.
  auto manifest = nlohmann::json::parse(manifest_text.value_or(""), nullptr, false);
  if (!manifest.is_object()) throw core::bad_request("That snapshot is damaged.");
  auto relpaths = core::optional_string_list(manifest, "files");
  if (!relpaths) throw core::bad_request("That snapshot is damaged.");

  // All copies are read into memory before the first write. A save that throws later leaves the
  // files before it restored.
  std::vector<std::pair<std::string, std::string>> writes;
  for (const auto& relpath : *relpaths) {
    auto content = core::read_file(core::confine_relative(dir / kFilesFolder, relpath));
    if (!content) throw core::bad_request("That snapshot is damaged.");
    core::confine_relative(root, relpath);  // a damaged manifest names nothing outside the project
    writes.emplace_back(relpath, std::move(*content));
  }
  for (const auto& [relpath, content] : writes)
    documents::save_project_file(root, relpath, content);
  return *relpaths;
}

}  // namespace tessaly::search
