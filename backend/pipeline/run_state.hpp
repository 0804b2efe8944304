#pragma once
// A project's pipeline run as stored in pipeline/run_state.json, and the record the interface
// reads.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::pipeline {

using nlohmann::json;

inline constexpr std::string_view kRunning = "running";
inline constexpr std::string_view kComplete = "complete";
inline constexpr std::string_view kFailed = "failed";

/// The author's own text for one phase, used once instead of the model.
struct PendingOverride {
  std::string phase;
  std::optional<int> chapter;
  std::string content;
};

/// One finished (or failed) step, for the run's log.
struct StepRecord {
  int step = 0;
  std::string phase;
  std::optional<int> chapter;
  std::string outcome;  // "done", "passed", "failed", "error", "cancelled"
  std::string model;
  std::string at;
  std::string verdict{};  // a gate's or reader's verdict, else the outcome
  std::vector<std::string> warnings{};
  double seconds = 0;
  json usage = json::object();  // {prompt_tokens, completion_tokens, cost_usd} of its AI calls
};

struct RunState {
  bool active = false;
  std::string run_id;
  std::string status;  // running, complete or failed
  std::string mode = "fresh";
  std::string project_name;
  std::string current_phase;
  std::vector<int> units;
  size_t current_unit_index = 0;
  std::string instructions;
  std::optional<std::string> last_error;
  std::vector<int> passed_units;  // chapters whose verify gate passed since they last changed
  std::optional<PendingOverride> pending_override;
  /// Failures of each gate since it last passed ("finalize", "verify_unit:3").
  std::map<std::string, int> gate_failures;
  /// Why the run stopped for the author to decide; advancing is refused while it is set.
  std::optional<std::string> halted;
  /// Briefs the author replaced: an advance that still sends one is not new direction.
  std::vector<std::string> earlier_briefs;
  int steps = 0;
  std::string started_at;
  std::string updated_at;
  std::vector<StepRecord> history;

  /// The chapter per-unit phases work on (0 when there are no units).
  int current_unit() const;
  bool unit_passed(int unit) const;
};

/// The stored form (everything).
json to_stored_json(const RunState& state);
/// Reads a stored record leniently: unknown or mistyped members take their defaults.
RunState from_stored_json(const json& stored);
/// What the run-state operation answers: the stored form without the override's text and the
/// earlier briefs, plus `current_phase_label` and the step `log` (its latest entries).
json to_public_json(const RunState& state);

}  // namespace tessaly::pipeline
