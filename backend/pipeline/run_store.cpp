/*
 * Loads and saves a project's run and keeps a process-wide table of who is working on which
 * project. A RunGuard enters its project in the table on construction and withdraws on
 * destruction, while running_phase and request_cancel look at the same table under one mutex. The
 * guard refuses a clashing operation at once instead of waiting for it; the folder lock in
 * update_run covers only a single read, change and write.
 */
#include "pipeline/run_store.hpp"

#include <map>
#include <mutex>

#include <fmt/core.h>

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

/// What holds a project: the advance's phase ("" for other operations), its cancel flag, and
/// whether a brief update holds it too.
struct Busy {
  std::string phase;
  std::shared_ptr<std::atomic<bool>> cancel;
  bool operation = false;
  bool brief = false;
};

std::map<std::string, Busy>& busy_projects() {
  static std::map<std::string, Busy> busy;
  return busy;
}

// Different spellings of one folder, such as a path through `..` or a symlink, must give the same
// key, or two guards could hold one project.
std::string project_key(const fs::path& root) {
  std::error_code ec;
  return fs::weakly_canonical(root, ec).string();
}

[[noreturn]] void refuse_busy(const Busy& busy) {
  if (!busy.phase.empty())
    throw core::conflict(fmt::format(
        "The {} phase is already running for this project. Wait for it to finish, or cancel "
        "it.",
        busy.phase));
  throw core::conflict("Another pipeline operation is under way for this project. Try again.");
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
  // An exception from `change` leaves before the save, so the stored run stays as it was.
  change(state);
  save_run(root, state);
  return state;
}

RunGuard::RunGuard(const fs::path& root, std::string phase) : key_(project_key(root)) {
  std::lock_guard guard(busy_mutex());
  auto [it, added] = busy_projects().try_emplace(key_);
  if (!added && (it->second.operation || it->second.brief)) {
    const Busy busy = it->second;
    key_.clear();
    refuse_busy(busy);
  }
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  // Entries are erased once nobody holds them, so only a fresh one gets here and the final false
  // drops no brief update's hold. The guard and the table share the flag, which lets
  // request_cancel reach the guard.
  it->second = {std::move(phase), cancel_, true, false};
}

RunGuard::RunGuard(const fs::path& root, Brief) : key_(project_key(root)), brief_(true) {
  std::lock_guard guard(busy_mutex());
  auto [it, added] = busy_projects().try_emplace(key_);
  // Only an advance may run beside a brief update: start, reset and re-target rewrite the run.
  if (!added && (it->second.brief || it->second.phase.empty())) {
    const Busy busy = it->second;
    key_.clear();
    refuse_busy(busy);
  }
  it->second.brief = true;
}

RunGuard RunGuard::for_brief(const fs::path& root) { return RunGuard(root, Brief{}); }

RunGuard::~RunGuard() {
  if (key_.empty()) return;
  std::lock_guard guard(busy_mutex());
  auto it = busy_projects().find(key_);
  if (it == busy_projects().end()) return;
  // Each kind of guard gives up just its own hold. If an advance ends while a brief update is
  // still at work, the entry stays with an empty phase, which keeps new operations out until the
  // brief's guard goes too.
  if (brief_) {
    it->second.brief = false;
  } else {
    it->second.operation = false;
    it->second.phase.clear();
    it->second.cancel.reset();
  }
  if (!it->second.operation && !it->second.brief) busy_projects().erase(it);
}

std::optional<std::string> running_phase(const fs::path& root) {
  std::lock_guard guard(busy_mutex());
  auto it = busy_projects().find(project_key(root));
  if (it == busy_projects().end() || it->second.phase.empty()) return std::nullopt;
  return it->second.phase;
}

// Only sets a flag: true means the request was recorded, not that the phase has stopped.
bool request_cancel(const fs::path& root) {
  std::lock_guard guard(busy_mutex());
  auto it = busy_projects().find(project_key(root));
  if (it == busy_projects().end() || it->second.phase.empty() || !it->second.cancel) return false;
  *it->second.cancel = true;
  return true;
}

}  // namespace tessaly::pipeline
