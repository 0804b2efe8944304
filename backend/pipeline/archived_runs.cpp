/*
 * Lists the archive folders and copies a chosen one back over the current run material. A restore
 * holds a RunGuard throughout, checks the requested path, moves the current items of the same
 * names into a new archive, copies the old ones in, and prunes last. The source archive is copied,
 * not moved, so it can be restored again while pruning still keeps it.
 */
#include "pipeline/archived_runs.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/paths.hpp"
#include "pipeline/archive.hpp"
#include "pipeline/artifacts.hpp"
#include "pipeline/run_store.hpp"

namespace tessaly::pipeline {
namespace {

using nlohmann::json;

// Limits the listing of a single archive, not the whole reply.
constexpr size_t kFilesListed = 2'000;

std::vector<fs::path> archive_folders(const fs::path& root) {
  std::vector<fs::path> out;
  const fs::path parent = pipeline_dir(root) / layout::kArchive;
  std::error_code ec;
  if (!fs::is_directory(parent, ec) || fs::is_symlink(parent, ec)) return out;
  for (const auto& entry : fs::directory_iterator(parent, ec))
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) out.push_back(entry.path());
  // Sorting through reverse iterators puts the largest name first, which for dated names is the
  // newest.
  std::sort(out.rbegin(), out.rend());  // dated names: newest first
  return out;
}

/// The archive folder a project-relative path names ("pipeline/archive/<name>").
fs::path archive_named(const fs::path& root, std::string_view path) {
  const std::string prefix = fmt::format("pipeline/{}/", layout::kArchive);
  const std::string_view name = path.starts_with(prefix) ? path.substr(prefix.size()) : "";
  // Exactly one plain name may follow the prefix. "pipeline/archive/a/b" fails on the slash, and
  // "pipeline/archive/.." fails on the leading dot.
  if (name.empty() || name.find('/') != std::string_view::npos || name.starts_with(".")) {
    throw core::bad_request(
        "Name an archived run by its path, such as pipeline/archive/2025-03-01_09-30-00.");
  }
  const fs::path folder = core::project_folder(root, std::string(path));
  std::error_code ec;
  // A well-formed name can still be gone, for instance after pruning, so this gets a different
  // error from a malformed path.
  if (!fs::is_directory(folder, ec)) throw core::not_found("That archived run is no longer kept.");
  return folder;
}

void copy_back(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // Top-level items may be single files such as run_state.json, which a directory iterator cannot
  // open, so they are handled before the folder case.
  if (fs::is_regular_file(from, ec) && !fs::is_symlink(from, ec)) {
    if (auto text = core::read_file(from)) core::write_file_atomic(to, *text);
    return;
  }
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    if (auto text = core::read_file(entry.path()))
      core::write_file_atomic(to / entry.path().lexically_relative(from), *text);
  }
}

}  // namespace

json archived_runs(const fs::path& root) {
  json list = json::array();
  for (const auto& folder : archive_folders(root)) {
    json files = json::array();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator() && files.size() < kFilesListed;
         it.increment(ec)) {
      if (it->is_regular_file(ec) && !it->is_symlink(ec))
        files.push_back(it->path().lexically_relative(root).generic_string());
    }
    // Sorting comes after the cap, so for an archive with more files the listed ones are the first
    // the iterator met, not the first by name.
    std::sort(files.begin(), files.end());
    list.push_back({{"path", folder.lexically_relative(root).generic_string()},
                    {"name", folder.filename().string()},
                    {"whole_run", fs::exists(folder / layout::kRunState, ec)},
                    {"files", files}});
  }
  return {{"archives", list}};
}

json restore_archived_run(const fs::path& root, std::string_view archive) {
  RunGuard guard(root);
  const fs::path folder = archive_named(root, archive);
  const fs::path dir = pipeline_dir(root);
  std::vector<std::string> names;
  std::vector<std::string_view> views;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == layout::kArchive || name == layout::kSnapshots || name == layout::kLedger ||
        name.starts_with(".") || entry.is_symlink(ec))
      continue;
    names.push_back(name);
  }
  if (names.empty()) throw core::bad_request("That archived run holds nothing to restore.");
  // The views point into `names`, so they are built only once it is complete. Growing the vector
  // afterwards could move the strings and leave the views dangling.
  for (const auto& name : names) views.push_back(name);
  // What the restore replaces is kept, as every other archive is.
  auto before = archive_move(root, "before-restore", views);
  for (const auto& name : names) copy_back(folder / name, dir / name);
  // Pruning has to follow the copy, because the archive being restored may itself be old enough to
  // be removed.
  prune_kept_runs(root);
  json reply = {{"restored", std::string(archive)}};
  // The key is present only when something was moved aside, so a caller must not expect it in
  // every reply.
  if (before) reply["archive"] = *before;
  return reply;
}

}  // namespace tessaly::pipeline
