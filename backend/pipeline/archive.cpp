/*
 * Sets pipeline and manuscript files aside in dated folders, and later deletes old ones. The
 * archive functions first gather what is present, return nullopt if that is nothing, and only then
 * call make_dated_folder, so an empty request leaves no folder behind. Moving uses renames through
 * move_to_archive, while copying goes file by file through copy_tree or the snapshot loop. Pruning
 * relies on the date at the start of the folder names, both for order and for age, so the name
 * format and the parser in age_in_days must change together.
 */
#include "pipeline/archive.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "documents/storage.hpp"
#include "pipeline/artifacts.hpp"
#include "projects/project_files.hpp"

namespace tessaly::pipeline {
namespace {

std::string project_relative(const fs::path& root, const fs::path& path) {
  return path.lexically_relative(root).generic_string();
}

/// pipeline/<name>, refused (400) when it or pipeline/ is a link: what goes into it must stay in
/// the project.
fs::path run_folder(const fs::path& root, std::string_view name) {
  return core::project_folder(root, fs::path("pipeline") / std::string(name));
}

/// Moves `paths` (inside pipeline/) into a new dated archive folder.
std::string move_to_archive(const fs::path& root, const std::vector<fs::path>& paths,
                            std::string_view suffix) {
  // The folder is made before the first rename. If a rename fails, the throw stops the loop, and
  // paths already moved stay in the archive.
  const fs::path archive = make_dated_folder(run_folder(root, layout::kArchive), suffix);
  std::error_code ec;
  for (const auto& path : paths) {
    // Only the last path part is kept, so pipeline/reviews/x.json would land as x.json directly in
    // the archive. The paths of one call therefore need distinct last parts.
    fs::rename(path, archive / path.filename(), ec);
    if (ec) {
      throw core::ApiError(500, fmt::format("Could not move {} into the archive: {}",
                                            project_relative(root, path), ec.message()));
    }
  }
  return project_relative(root, archive);
}

/// Days since the civil date a dated folder's name starts with ("2025-03-01_…"), or nullopt.
std::optional<int> age_in_days(const std::string& name, core::TimePoint now) {
  int y = 0;
  unsigned m = 0, d = 0;
  // The length test demands a full ten-character date before sscanf reads it. Whatever follows the
  // date, such as the time or a suffix, is ignored.
  if (name.size() < 10 || std::sscanf(name.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(m),
                                         std::chrono::day(d)};
  // Three numbers can still be no real date: 2025-02-30 parses but is rejected here, so the folder
  // has no age and can only be pruned for size.
  if (!date.ok()) return std::nullopt;
  // Rounding down to whole days makes the result a difference of calendar days, whatever the time
  // of day.
  const auto today = std::chrono::floor<std::chrono::days>(now);
  return static_cast<int>((today - std::chrono::sys_days(date)).count());
}

std::uintmax_t tree_bytes(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) total += it->file_size(ec);
  return total;
}

void prune_folder(const fs::path& parent, const KeptRunBounds& bounds) {
  std::error_code ec;
  // A linked parent is left alone, so pruning never deletes folders through it.
  if (!fs::is_directory(parent, ec) || fs::is_symlink(parent, ec)) return;
  std::vector<fs::path> folders;  // dated names, so name order is age order
  for (const auto& entry : fs::directory_iterator(parent, ec))
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) folders.push_back(entry.path());
  if (folders.size() < 2) return;
  std::sort(folders.begin(), folders.end());
  const auto now = core::now();
  std::uintmax_t total = 0;
  std::vector<std::uintmax_t> sizes;
  // emplace_back returns the stored size, which is added to the total at once. sizes[i] belongs to
  // folders[i], so neither vector may be reordered after this.
  for (const auto& folder : folders) total += sizes.emplace_back(tree_bytes(folder));
  // The bound i + 1 stops before the last folder, which keeps the newest even when it alone breaks
  // a limit.
  for (size_t i = 0; i + 1 < folders.size(); ++i) {
    const auto age = age_in_days(folders[i].filename().string(), now);
    // With the default of 90 days, a folder dated 2025-03-01 is kept on 2025-05-30 (age 90) and
    // removed on 2025-05-31 (age 91). A name without a date never counts as too old.
    const bool too_old = age && *age > bounds.max_age_days;
    // The total shrinks as folders go. With sizes of 300, 200 and 100 MiB and a bound of 512, the
    // first goes because 600 is over, and the rest stay at 300 unless they are too old.
    if (!too_old && total <= bounds.max_bytes) continue;
    fs::remove_all(folders[i], ec);
    if (ec) {
      core::log_error("pipeline: could not remove {}: {}", folders[i].string(), ec.message());
      // The size is not subtracted after a failed removal, so the next folders are still judged
      // against the full total.
      continue;
    }
    total -= sizes[i];
  }
}

/// Copies a folder's regular files (recursively) with atomic writes.
void copy_tree(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    // The iterator does not descend into linked folders by default, and this test drops linked
    // files, so only files really inside the tree are copied.
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    auto text = core::read_file(entry.path());
    if (text) core::write_file_atomic(to / entry.path().lexically_relative(from), *text);
  }
}

}  // namespace

fs::path make_dated_folder(const fs::path& parent, std::string_view suffix) {
  std::string stamp = projects::now_iso().substr(0, 19);  // 2025-03-01T09:30:00
  // Position 10 holds the T between date and time. With the colons replaced below, the name is
  // also valid on file systems that forbid colons.
  stamp[10] = '_';
  for (char& c : stamp)
    if (c == ':') c = '-';
  fs::create_directories(parent);
  fs::path folder = core::unique_child(parent, stamp + std::string(suffix));
  fs::create_directory(folder);
  return folder;
}

std::optional<std::string> archive_run_material(const fs::path& root) {
  const fs::path dir = pipeline_dir(root);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  std::vector<fs::path> material;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The archive folder has to be skipped because it is the destination: a folder cannot be
    // renamed into its own child.
    if (name == layout::kArchive || name == layout::kSnapshots || name == layout::kLedger ||
        name.starts_with("."))
      continue;
    // Paths are collected first and moved afterwards, so the directory does not change while it is
    // being iterated.
    material.push_back(entry.path());
  }
  if (material.empty()) return std::nullopt;
  return move_to_archive(root, material, "");
}

std::optional<std::string> archive_move(const fs::path& root, std::string_view why,
                                        const std::vector<std::string_view>& names) {
  std::vector<fs::path> present;
  std::error_code ec;
  const fs::path dir = pipeline_dir(root);
  for (auto name : names) {
    const fs::path path = dir / name;
    if (fs::is_symlink(path, ec)) continue;  // never followed; it stays where it is
    // An empty folder counts as absent, so it stays in place and does not cause an archive by
    // itself.
    if (fs::is_regular_file(path, ec) || (fs::is_directory(path, ec) && !fs::is_empty(path, ec)))
      present.push_back(path);
  }
  if (present.empty()) return std::nullopt;
  return move_to_archive(root, present, "-" + std::string(why));
}

std::optional<std::string> archive_copy(const fs::path& root, std::string_view why,
                                        const std::vector<std::string_view>& folders) {
  const fs::path dir = pipeline_dir(root);
  std::vector<std::string_view> present;
  std::error_code ec;
  for (auto folder : folders) {
    // A linked folder is refused here: copying it would pull outside files into the project.
    const fs::path path = Artifacts(root).folder(folder);
    if (fs::is_directory(path, ec) && !fs::is_empty(path, ec)) present.push_back(folder);
  }
  if (present.empty()) return std::nullopt;
  const fs::path archive =
      make_dated_folder(run_folder(root, layout::kArchive), "-" + std::string(why));
  for (auto folder : present) copy_tree(dir / folder, archive / folder);
  return project_relative(root, archive);
}

std::string snapshot_manuscript(const fs::path& root, const std::vector<std::string>& filenames,
                                std::string_view reason) {
  const fs::path snapshot = make_dated_folder(run_folder(root, layout::kSnapshots));
  nlohmann::json files = nlohmann::json::array();
  for (const auto& name : filenames) {
    auto text = core::read_file(documents::chapter_path(root, name));
    // A file that cannot be read is skipped and also left out of the record, so `files` lists just
    // what was copied. If none can be read, the snapshot still exists with an empty list.
    if (!text) continue;
    core::write_file_atomic(core::confine_in(snapshot, "manuscript", name), *text);
    files.push_back("manuscript/" + name);
  }
  nlohmann::json record = {{"taken_at", projects::now_iso()},
                           {"reason", reason},
                           {"restore",
                            "Copy the files of manuscript/ here back into the "
                            "project's manuscript/ folder."},
                           {"files", files}};
  // The record is written last, once the copies it lists are in place.
  core::write_file_atomic(snapshot / layout::kSnapshotRecord, record.dump(2) + "\n");
  return project_relative(root, snapshot);
}

void prune_kept_runs(const fs::path& root, const KeptRunBounds& bounds) {
  // The try block also covers pipeline_dir, which throws when pipeline/ is refused, so a caller
  // that has finished its real work does not fail over cleanup.
  try {
    const fs::path dir = pipeline_dir(root);
    // The bounds apply to each of the two folders separately, so the size limit is not a shared
    // budget.
    for (auto kept : {layout::kArchive, layout::kSnapshots}) prune_folder(dir / kept, bounds);
  } catch (const std::exception& error) {
    core::log_error("pipeline: could not prune the kept runs: {}", error.what());
  }
}

}  // namespace tessaly::pipeline
