#pragma once
// The run's state machine: which phase follows which, what a passed or failed gate does, and the
// author's moves (start, override, re-target). Pure functions over RunState, driven by one table;
// no files, no models.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/run_state.hpp"

namespace tessaly::pipeline {

/// How a phase ended. Ordinary phases are Done; gates Pass or Fail.
enum class Outcome { Done, Passed, Failed };

/// Where the run goes next.
enum class Move {
  SameUnit,       // `to`, on the same chapter
  FirstOpenUnit,  // `to`, on the first chapter that has not passed; `assemble` when all have
  NextOpenUnit,   // `to`, on the next chapter that has not passed; `assemble` when all have
  Project,        // the project phase `to`
  Complete,       // the run is complete
  Redirect,       // where the failed gate points (its own phase when it points nowhere)
};

struct Transition {
  std::string_view from;
  Outcome outcome;
  std::string_view to;
  Move move;
  bool fails_run;  // the run's status becomes "failed" and the failure is its last_error
};

/// How often a gate (a chapter's verify gate, the finalize gate) may fail in a row before the run
/// stops for the author instead of sending the work round again.
inline constexpr int kMaxGateFailures = 3;

/// Every transition the run can take after a phase.
std::span<const Transition> transition_table();

/// The transition for a phase and outcome, or nullptr.
const Transition* find_transition(std::string_view from, Outcome outcome);

/// A phase and, for per-unit phases, its chapter.
struct Target {
  std::string phase;
  std::optional<int> chapter;
};

/// What a finished phase reports to the machine.
struct PhaseOutcome {
  Outcome outcome = Outcome::Done;
  std::string failure;                    // the explanation of a failed gate
  std::optional<Target> redirect;         // where a failed gate sends the run
  std::optional<std::vector<int>> units;  // a new chapter list (bible, editorial lock)
};

struct StartOptions {
  std::string run_id;
  std::string mode;  // fresh or revise
  std::string project_name;
  std::string instructions;
  std::string first_phase;
  std::vector<int> units;
};

/// A new active run at `first_phase` (its first chapter for a per-unit phase).
RunState start_run(const StartOptions& options);

/// 409 unless the run can take its next phase (active, not complete, at a known phase, not
/// stopped by a gate that failed too often).
void check_can_advance(const RunState& state);

/// Moves the run on after its current phase ended with `outcome`, following the table. Clears
/// the pending override and, unless the run fails, its last error. A gate that fails for the
/// kMaxGateFailures-th time in a row halts the run.
void finish_phase(RunState& state, const PhaseOutcome& outcome);

/// Re-targets an active run at a re-runnable phase. A per-unit phase takes `chapter`, else the
/// current chapter (plain reading), else the first; that chapter must pass its gate again. A
/// project phase makes every chapter pass again. 400 for a phase or chapter that cannot be
/// chosen, 409 without an active run. Gates get their full number of tries again.
void retarget(RunState& state, std::string_view phase, std::optional<int> chapter);

/// Keeps the author's text for the current phase. 409 when the run is not at `phase` (or at
/// `chapter`), 400 for a phase the pipeline checks itself or a blank text.
void set_override(RunState& state, std::string_view phase, std::optional<int> chapter,
                  std::string content);

/// Adds a step to the run's log (the oldest entries go past a few thousand).
void record_step(RunState& state, StepRecord step);

}  // namespace tessaly::pipeline
