#include "pipeline/run_store.hpp"

#include <mutex>
#include <set>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "pipeline/artifacts.hpp"
#include "projects/project_files.hpp"

namespace tessaly::pipeline {
namespace {

std::mutex& busy_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<std::string>& busy_projects() {
  static std::set<std::string> busy;
  return busy;
}

}  // namespace

RunState load_run(const fs::path& root) {
  Artifacts files(root);
  auto text = files.read(layout::kRunState);
  if (!text) return {};
  json stored = core::parse_json(*text);
  if (stored.is_discarded()) {
    core::log_error("pipeline: {} is not valid JSON; treating the project as without a run",
                    files.file(layout::kRunState).string());
    return {};
  }
  return from_stored_json(stored);
}

void save_run(const fs::path& root, RunState& state) {
  state.updated_at = projects::now_iso();
  Artifacts(root).write_json(layout::kRunState, to_stored_json(state));
}

RunState update_run(const fs::path& root, const std::function<void(RunState&)>& change) {
  auto lock = core::lock_folder(root);
  RunState state = load_run(root);
  change(state);
  save_run(root, state);
  return state;
}

RunGuard::RunGuard(const fs::path& root) {
  std::error_code ec;
  key_ = fs::weakly_canonical(root, ec).string();
  std::lock_guard guard(busy_mutex());
  if (!busy_projects().insert(key_).second) {
    key_.clear();
    throw core::conflict(
        "A pipeline phase is already running for this project. Wait for it to finish.");
  }
}

RunGuard::~RunGuard() {
  if (key_.empty()) return;
  std::lock_guard guard(busy_mutex());
  busy_projects().erase(key_);
}

}  // namespace tessaly::pipeline
