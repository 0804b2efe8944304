#pragma once
// Where a run's state is kept (pipeline/run_state.json, rewritten atomically after every step)
// and the guard that lets only one run-changing operation at a time work on a project.
#include <filesystem>
#include <functional>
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

/// Held while an advance (or a start, reset, re-target or override) works on a project. A second
/// one for the same project is refused with 409 while the first is held.
class RunGuard {
 public:
  explicit RunGuard(const fs::path& root);
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  ~RunGuard();

 private:
  std::string key_;
};

}  // namespace tessaly::pipeline
