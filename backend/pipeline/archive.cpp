#include "pipeline/archive.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/paths.hpp"
#include "documents/storage.hpp"
#include "pipeline/artifacts.hpp"
#include "projects/project_files.hpp"

namespace tessaly::pipeline {
namespace {

std::string project_relative(const fs::path& root, const fs::path& path) {
  return path.lexically_relative(root).generic_string();
}

/// Copies a folder's regular files (recursively) with atomic writes.
void copy_tree(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    auto text = core::read_file(entry.path());
    if (text) core::write_file_atomic(to / entry.path().lexically_relative(from), *text);
  }
}

/// pipeline/<name>, refused (400) when it or pipeline/ is a link: what goes into it must stay in
/// the project.
fs::path run_folder(const fs::path& root, std::string_view name) {
  return core::project_folder(root, fs::path("pipeline") / std::string(name));
}

}  // namespace

fs::path make_dated_folder(const fs::path& parent, std::string_view suffix) {
  std::string stamp = projects::now_iso().substr(0, 19);  // 2025-03-01T09:30:00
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
    if (name == layout::kArchive || name == layout::kSnapshots || name == layout::kLedger ||
        name.starts_with("."))
      continue;
    material.push_back(entry.path());
  }
  if (material.empty()) return std::nullopt;
  const fs::path archive = make_dated_folder(run_folder(root, layout::kArchive));
  for (const auto& path : material) {
    fs::rename(path, archive / path.filename(), ec);
    if (ec) {
      throw core::ApiError(500, fmt::format("Could not move {} into the archive: {}",
                                            project_relative(root, path), ec.message()));
    }
  }
  return project_relative(root, archive);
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
    if (!text) continue;
    core::write_file_atomic(snapshot / "manuscript" / name, *text);
    files.push_back("manuscript/" + name);
  }
  nlohmann::json record = {{"taken_at", projects::now_iso()},
                           {"reason", reason},
                           {"restore",
                            "Copy the files of manuscript/ here back into the "
                            "project's manuscript/ folder."},
                           {"files", files}};
  core::write_file_atomic(snapshot / "snapshot.json", record.dump(2) + "\n");
  return project_relative(root, snapshot);
}

}  // namespace tessaly::pipeline
