/*
 * Decides where a run goes next, working only on the RunState in memory. start_run creates the
 * state, check_can_advance refuses a step that cannot run, and finish_phase applies a phase's
 * outcome through the transition table. retarget and set_override are the author's ways to step
 * in, and both lift a halt and reset the gates' failure counts. Callers should check before
 * running a phase and call finish_phase while current_phase still names the phase that ran.
 */
#include "pipeline/run_machine.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "pipeline/phase_catalog.hpp"

namespace tessaly::pipeline {
namespace {

using enum Outcome;

constexpr size_t kHistoryLimit = 2000;

// Each row reads: phase, outcome, next phase, how the chapter index moves, and whether the run is
// marked failed. No row leads to "assemble", because go_to_open_unit goes there once no chapter is
// open. The array size must match the rows, as a larger one would leave blank entries at the end.
constexpr std::array<Transition, 14> kTransitions{{
    {"bible", Done, "voice", Move::Project, false},
    {"voice", Done, "editorial_lock", Move::Project, false},
    {"editorial_lock", Done, "architect", Move::FirstOpenUnit, false},
    {"architect", Done, "writer", Move::SameUnit, false},
    {"writer", Done, "critics", Move::SameUnit, false},
    {"critics", Done, "editorial", Move::SameUnit, false},
    {"editorial", Done, "verify_unit", Move::SameUnit, false},
    // A chapter that passes lets the run move on; one that fails goes back to its writer, who
    // revises with the gate's reasons, and the run waits for the author.
    {"verify_unit", Passed, "architect", Move::NextOpenUnit, false},
    {"verify_unit", Failed, "writer", Move::SameUnit, true},
    {"assemble", Done, "adversarial", Move::Project, false},
    {"adversarial", Done, "finalize", Move::Project, false},
    // A book the reader finds broken waits for the author: advancing finalizes it anyway.
    {"adversarial", Failed, "finalize", Move::Project, true},
    {"finalize", Passed, "finalize", Move::Complete, false},
    {"finalize", Failed, "finalize", Move::Redirect, true},
}};

std::string chapter_list(const std::vector<int>& units) {
  std::string out;
  for (int unit : units) out += (out.empty() ? "" : ", ") + std::to_string(unit);
  return out;
}

std::optional<size_t> index_of(const std::vector<int>& units, int unit) {
  auto it = std::find(units.begin(), units.end(), unit);
  if (it == units.end()) return std::nullopt;
  return static_cast<size_t>(it - units.begin());
}

/// The first chapter that has not passed, looking from `from` on and then from the start.
std::optional<size_t> open_unit(const RunState& state, size_t from) {
  const size_t n = state.units.size();
  for (size_t k = 0; k < n; ++k) {
    // The search wraps round: with four chapters and `from` 2 it visits 2, 3, 0, 1. An empty list
    // never enters the loop, so there is no division by zero.
    size_t i = (from + k) % n;
    if (!state.unit_passed(state.units[i])) return i;
  }
  return std::nullopt;
}

// Without an index the current one stays as it was, which Move::Complete relies on.
void go_to(RunState& state, std::string_view phase, std::optional<size_t> unit_index) {
  state.current_phase = std::string(phase);
  if (unit_index) state.current_unit_index = *unit_index;
}

void go_to_open_unit(RunState& state, std::string_view phase, size_t from) {
  if (auto next = open_unit(state, from)) {
    go_to(state, phase, next);
  } else {
    go_to(state, "assemble", 0);
  }
}

void forget_pass(RunState& state, int unit) { std::erase(state.passed_units, unit); }

/// The key a gate's failures are counted under; "" for phases that are not bounded gates.
std::string gate_key(std::string_view phase, int unit) {
  // Each chapter has its own count, for example "verify_unit:3", so one chapter's failures do not
  // use up another's tries.
  if (phase == "verify_unit") return fmt::format("verify_unit:{}", unit);
  if (phase == "finalize") return "finalize";
  return "";
}

/// Counts a gate's result; true when it has now failed too often to try again unattended.
bool gate_exhausted(RunState& state, std::string_view phase, int unit, Outcome outcome) {
  const std::string key = gate_key(phase, unit);
  if (key.empty()) return false;
  // A pass removes the count, so only failures in a row add up.
  if (outcome == Passed) {
    state.gate_failures.erase(key);
    return false;
  }
  // The count rises only for Failed, and before the comparison, so the failure that reaches
  // kMaxGateFailures is itself the one that reports exhaustion.
  return outcome == Failed && ++state.gate_failures[key] >= kMaxGateFailures;
}

/// The author's move: every gate gets its full number of tries again.
void resume_by_author(RunState& state) {
  state.gate_failures.clear();
  state.halted.reset();
}

}  // namespace

std::span<const Transition> transition_table() { return kTransitions; }

const Transition* find_transition(std::string_view from, Outcome outcome) {
  for (const auto& t : kTransitions)
    if (t.from == from && t.outcome == outcome) return &t;
  return nullptr;
}

RunState start_run(const StartOptions& options) {
  RunState state;
  state.active = true;
  state.run_id = options.run_id;
  state.status = std::string(kRunning);
  state.mode = options.mode;
  state.project_name = options.project_name;
  state.instructions = options.instructions;
  state.units = options.units;
  state.current_phase = options.first_phase;
  state.current_unit_index = 0;
  return state;
}

// Throws a conflict for the first obstacle found. A failed status is not one of them: a failed
// gate may be tried again until `halted` is set.
void check_can_advance(const RunState& state) {
  if (!state.active)
    throw core::conflict("No pipeline run has been started for this project. Start a run first.");
  if (state.status == kComplete)
    throw core::conflict(
        "The run is complete. Re-target a phase from the Chat tab to run part of it again.");
  if (!find_phase(state.current_phase))
    throw core::conflict(fmt::format(
        "The run is at an unknown phase ('{}'). Re-target it at a phase, or start a new run.",
        state.current_phase));
  // Keeps a per-chapter phase from running with an empty list, where there is no current chapter
  // to work on.
  if (is_per_unit(state.current_phase) && state.units.empty())
    throw core::conflict(
        "The run has no chapters to work on. Re-run the bible phase to make an outline.");
  if (state.halted) throw core::conflict(*state.halted);
}

void finish_phase(RunState& state, const PhaseOutcome& result) {
  const Transition* t = find_transition(state.current_phase, result.outcome);
  if (!t) {
    throw std::logic_error(
        fmt::format("no transition from '{}' for this outcome", state.current_phase));
  }
  // The chapter and the phase name are copied before anything changes: the list may be replaced
  // and go_to overwrites current_phase, yet both the pass and the halt message below concern the
  // phase that just ran.
  const int unit = state.current_unit();
  const std::string gate = std::string(state.current_phase);
  const bool exhausted = gate_exhausted(state, gate, unit, result.outcome);
  // A new outline replaces the chapter list, and passes for chapters no longer in it are dropped:
  // passed 1, 2, 5 with new chapters 1, 2, 3 leaves 1, 2.
  if (result.units) {
    state.units = *result.units;
    std::erase_if(state.passed_units, [&](int u) { return !index_of(state.units, u); });
  }
  // The pass must be recorded before the move below, or the search for the next open chapter could
  // return to this one.
  if (t->from == "verify_unit" && result.outcome == Passed && !state.unit_passed(unit))
    state.passed_units.push_back(unit);

  // Looked up by chapter number because the list may just have changed; a chapter that is gone
  // falls back to the first position.
  const size_t here = index_of(state.units, unit).value_or(0);
  switch (t->move) {
    case Move::SameUnit:
      go_to(state, t->to, here);
      break;
    case Move::FirstOpenUnit:
      go_to_open_unit(state, t->to, 0);
      break;
    case Move::NextOpenUnit:
      // The search starts after this chapter and wraps: in a list of three, finishing index 2
      // starts again at 0 and so finds an earlier chapter still open. The empty case avoids a
      // modulo by zero.
      go_to_open_unit(state, t->to, state.units.empty() ? 0 : (here + 1) % state.units.size());
      break;
    case Move::Project:
      go_to(state, t->to, 0);
      break;
    case Move::Complete:
      go_to(state, t->to, std::nullopt);
      break;
    case Move::Redirect:
      // Without a redirect the run stays at finalize. A redirect to a chapter withdraws that
      // chapter's pass, so it counts as open until it is verified again; one without a chapter
      // starts at index 0 and keeps the passes.
      if (result.redirect) {
        auto index = result.redirect->chapter ? index_of(state.units, *result.redirect->chapter)
                                              : std::optional<size_t>(0);
        go_to(state, result.redirect->phase, index.value_or(0));
        if (result.redirect->chapter) forget_pass(state, *result.redirect->chapter);
      }
      break;
  }
  // An override serves one phase only; left in place, it would still be pending when the next
  // phase starts.
  state.pending_override.reset();
  if (t->move == Move::Complete) {
    state.status = std::string(kComplete);
    state.last_error.reset();
  } else if (t->fails_run) {
    state.status = std::string(kFailed);
    state.last_error = result.failure;
    // Only the gates that gate_key names can get here: a failed adversarial phase also marks the
    // run failed but is never counted. Once set, `halted` makes check_can_advance refuse until
    // retarget or set_override clears it.
    if (exhausted) {
      state.halted = fmt::format(
          "The {} gate has failed {} times in a row, so the run stops here instead of paying for "
          "the same work again. Its last reasons: {} Re-target a phase, or provide your own "
          "content for the current phase, to go on.",
          phase_label(gate), kMaxGateFailures, result.failure);
      state.last_error = state.halted;
    }
  } else {
    state.status = std::string(kRunning);
    state.last_error.reset();
  }
}

// Sends the run back to a chosen phase. All checks come before the first change, so a refused
// request leaves the state as it was. A completed run is accepted and becomes running again.
void retarget(RunState& state, std::string_view phase, std::optional<int> chapter) {
  const PhaseInfo* info = find_phase(phase);
  if (!info || !info->rerunnable) {
    throw core::bad_request(fmt::format(
        "'{}' cannot be chosen for a re-run. Choose one of: bible, voice, editorial_lock, "
        "architect, writer, critics, editorial.",
        phase));
  }
  if (!state.active) throw core::conflict("No pipeline run is active. Start a run first.");
  if (info->scope == Scope::Project) {
    // A project phase comes before the chapter work, so every pass is dropped and all chapters are
    // open again when the run reaches them.
    state.passed_units.clear();
    go_to(state, phase, 0);
  } else {
    if (state.units.empty())
      throw core::conflict(
          "The run has no chapters yet. Let it finish the bible phase before re-running a "
          "chapter.");
    // The chapter is the one asked for, else the current one, else the first when the index lies
    // beyond the list.
    int unit = 0;
    if (chapter) {
      unit = *chapter;
    } else if (state.current_unit_index < state.units.size()) {
      unit = state.units[state.current_unit_index];
    } else {
      unit = state.units.front();
    }
    auto index = index_of(state.units, unit);
    if (!index) {
      throw core::bad_request(fmt::format("Chapter {} is not part of this run (chapters {}).", unit,
                                          chapter_list(state.units)));
    }
    // Only this chapter is reopened. With chapters 1, 2, 3 all passed, retargeting the writer at 2
    // runs writer, critics, editorial and verify_unit for it; once it passes, no chapter is open
    // and the run goes to assemble.
    forget_pass(state, unit);
    go_to(state, phase, index);
  }
  state.status = std::string(kRunning);
  state.last_error.reset();
  state.pending_override.reset();
  resume_by_author(state);
}

// Stores the author's text for the current phase without moving the run or changing its status.
// The phase must match the current one, which catches a request made from an outdated screen.
void set_override(RunState& state, std::string_view phase, std::optional<int> chapter,
                  std::string content) {
  if (!state.active) throw core::conflict("No pipeline run is active. Start a run first.");
  if (state.status == kComplete)
    throw core::conflict("The run is complete; there is no phase left to replace.");
  if (phase != state.current_phase) {
    throw core::conflict(fmt::format(
        "The run is at the phase '{}', not '{}'. Reload the pipeline screen and try again.",
        state.current_phase, phase));
  }
  const PhaseInfo* info = find_phase(phase);
  if (!info || info->default_role == ModelRole::None) {
    throw core::bad_request(fmt::format(
        "The phase '{}' is a check the pipeline makes itself, so there is no content to "
        "replace. Run it with Run Next Phase.",
        phase));
  }
  // Trimming serves only this test; the text is stored with its outer whitespace.
  if (core::trim_view(content).empty())
    throw core::bad_request("The override text is empty. Paste the content for this phase.");
  std::optional<int> unit;
  // An omitted chapter means the current one. For a project phase a given chapter is ignored and
  // the override carries none.
  if (info->scope == Scope::PerUnit) {
    unit = state.current_unit();
    if (chapter && *chapter != *unit) {
      throw core::conflict(fmt::format(
          "The run is working on chapter {}, not chapter {}. Reload the pipeline screen and try "
          "again.",
          *unit, *chapter));
    }
  }
  state.pending_override = PendingOverride{std::string(phase), unit, std::move(content)};
  // Clearing the halt lets check_can_advance accept the next step, so the author's text can get
  // past a gate that had used up its tries.
  resume_by_author(state);
}

// Keeps the newest kHistoryLimit steps by cutting from the front: the 2001st record pushes out the
// oldest one.
void record_step(RunState& state, StepRecord step) {
  state.history.push_back(std::move(step));
  if (state.history.size() > kHistoryLimit)
    state.history.erase(state.history.begin(),
                        state.history.end() - static_cast<long>(kHistoryLimit));
}

}  // namespace tessaly::pipeline
