#pragma once
// Where a run's state is kept (pipeline/run_state.json, rewritten atomically after every step)
// and the guard that lets only one run-changing operation at a time work on a project.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pipeline/run_state.hpp"

namespace tessaly::pipeline {

namespace fs = std::filesystem;

/// The project's run; an inactive one when there is none (or its file cannot be read).
RunState load_run(const fs::path& root);

/// Stores the run, stamping `updated_at`.
void save_run(const fs::path& root, RunState& state);

/// Reads, changes and stores the run under the project's lock; returns what was stored.
RunState update_run(const fs::path& root, const std::function<void(RunState&)>& change);

/// Held while an advance (or a start, reset, re-target, override or brief update) works on a
/// project. A second one for the same project is refused with 409 while the first is held, except
/// that a brief update may join an advance: the advance stores its step over the newest brief.
class RunGuard {
 public:
  /// `phase`: the phase an advance runs ("" for the author's other operations).
  explicit RunGuard(const fs::path& root, std::string phase = "");
  /// A brief update's guard.
  static RunGuard for_brief(const fs::path& root);
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  ~RunGuard();

  /// True once the author asked to cancel the phase this guard runs.
  bool cancel_requested() const { return cancel_ && *cancel_; }

 private:
  struct Brief {};
  RunGuard(const fs::path& root, Brief);

  std::string key_;
  bool brief_ = false;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

/// The phase an advance is running for the project, if any.
std::optional<std::string> running_phase(const fs::path& root);

/// Asks the running advance to stop its model calls; false when no phase is running.
bool request_cancel(const fs::path& root);

}  // namespace tessaly::pipeline
