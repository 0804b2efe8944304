// The run's state machine on its own: every transition of its table, the author's moves and the
// checks that refuse them.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/error.hpp"
#include "pipeline/phase_catalog.hpp"
#include "pipeline/run_machine.hpp"

namespace tessaly::pipeline {
namespace {

// Builds a run with chapters 1, 2 and 3 placed at any phase. The index is a position from zero
// while chapters are numbered from one, so the default index 1 means chapter 2. The phase is not
// checked here, which lets tests pass in an unknown one.
RunState running_at(const std::string& phase, size_t index = 1, std::vector<int> passed = {}) {
  RunState state = start_run({"run-1", "fresh", "Book", "Brief", phase, {1, 2, 3}});
  state.current_unit_index = index;
  state.passed_units = std::move(passed);
  return state;
}

int status_of(const core::ApiError& error) { return error.status(); }

// Turns a refusal into its status and gives 0 when the action went through, so one comparison
// covers both. Any other exception type escapes and fails the test.
template <typename F>
int refused_status(F&& action) {
  try {
    action();
  } catch (const core::ApiError& error) {
    return status_of(error);
  }
  return 0;
}

// One row: the state before the step, its outcome, and the state expected after it. The passed
// list is the one before the step, so a gate that passes adds its own chapter to it.
struct TransitionCase {
  const char* name;
  std::string from;
  Outcome outcome;
  size_t index;
  std::vector<int> passed;
  // A target names a chapter by number, while to_index is a position: a redirect to chapter 2 is
  // expected at index 1.
  std::optional<Target> redirect;
  std::string to;
  size_t to_index;
  std::string status;
};

// After a pass, the run goes to the first chapter in the list that has not passed, even if it lies
// behind. At index 2 with {2} passed, chapter 3 joins the list and chapter 1 is next, at index 0.
// At index 0 with {3} passed, chapter 1 joins and chapter 2 is next, at index 1. With none left
// the run assembles.
TEST(RunMachine, EveryTransitionOfTheTableMovesTheRunAsDescribed) {
  // clang-format off
  const std::vector<TransitionCase> cases = {
      {"bible → voice", "bible", Outcome::Done, 0, {}, {}, "voice", 0, "running"},
      {"voice → editorial lock", "voice", Outcome::Done, 0, {}, {}, "editorial_lock", 0, "running"},
      {"lock → first chapter's architect", "editorial_lock", Outcome::Done, 2, {}, {}, "architect", 0,
       "running"},
      {"lock → first chapter not yet passed", "editorial_lock", Outcome::Done, 0, {1}, {},
       "architect", 1, "running"},
      {"architect → writer", "architect", Outcome::Done, 1, {}, {}, "writer", 1, "running"},
      {"writer → critics", "writer", Outcome::Done, 1, {}, {}, "critics", 1, "running"},
      {"critics → editorial", "critics", Outcome::Done, 1, {}, {}, "editorial", 1, "running"},
      {"editorial → verify", "editorial", Outcome::Done, 1, {}, {}, "verify_unit", 1, "running"},
      {"verify pass → next chapter", "verify_unit", Outcome::Passed, 1, {1}, {}, "architect", 2,
       "running"},
      {"verify pass on the last → assemble", "verify_unit", Outcome::Passed, 2, {1, 2}, {},
       "assemble", 0, "running"},
      {"verify pass → an earlier open chapter", "verify_unit", Outcome::Passed, 2, {2}, {},
       "architect", 0, "running"},
      {"verify pass skips passed chapters", "verify_unit", Outcome::Passed, 0, {3}, {}, "architect",
       1, "running"},
      {"verify fail → the same chapter's writer", "verify_unit", Outcome::Failed, 1, {1}, {},
       "writer", 1, "failed"},
      {"assemble → adversarial", "assemble", Outcome::Done, 0, {1, 2, 3}, {}, "adversarial", 0,
       "running"},
      {"adversarial → finalize", "adversarial", Outcome::Done, 0, {1, 2, 3}, {}, "finalize", 0,
       "running"},
      {"a broken book waits for the author", "adversarial", Outcome::Failed, 0, {1, 2, 3}, {},
       "finalize", 0, "failed"},
      {"finalize pass → complete", "finalize", Outcome::Passed, 0, {1, 2, 3}, {}, "finalize", 0,
       "complete"},
      {"finalize fail → where the gate points", "finalize", Outcome::Failed, 0, {1, 2, 3},
       Target{"writer", 2}, "writer", 1, "failed"},
      {"finalize fail pointing nowhere stays", "finalize", Outcome::Failed, 0, {1, 2, 3}, {},
       "finalize", 0, "failed"},
  };
  // clang-format on
  std::set<std::pair<std::string, Outcome>> covered;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunState state = running_at(c.from, c.index, c.passed);
    // An old error and a waiting override are planted on every row, so that the checks below see
    // them being cleared and not merely absent.
    state.last_error = "an earlier failure";
    state.pending_override = PendingOverride{c.from, std::nullopt, "text"};
    // The same message goes in with every outcome. Only the failing rows may keep it as the last
    // error; on the others it must be dropped.
    PhaseOutcome outcome{c.outcome, "Chapter 2: too short.", c.redirect, std::nullopt};
    finish_phase(state, outcome);
    EXPECT_EQ(state.current_phase, c.to);
    EXPECT_EQ(state.current_unit_index, c.to_index);
    EXPECT_EQ(state.status, c.status);
    EXPECT_FALSE(state.pending_override) << "an override is used once";
    if (c.status == "failed") {
      EXPECT_EQ(state.last_error, "Chapter 2: too short.");
    } else {
      EXPECT_FALSE(state.last_error);
    }
    covered.insert({c.from, c.outcome});
  }
  // Compares the rows above with the real table, so a transition added there without a case here
  // fails the test.
  for (const auto& t : transition_table())
    EXPECT_TRUE(covered.count({std::string(t.from), t.outcome})) << "untested row from " << t.from;
  // Each phase in the catalog needs a row for Done or Passed; with neither, a run that reached it
  // could never move on.
  for (const auto& phase : phase_catalog())
    EXPECT_TRUE(find_transition(phase.key, Outcome::Done) ||
                find_transition(phase.key, Outcome::Passed))
        << phase.key << " has no way on";
}

TEST(RunMachine, GatesRecordWhichChaptersPassed) {
  // Index 1 is chapter 2, so that number is recorded, not the index.
  RunState state = running_at("verify_unit", 1);
  finish_phase(state, {Outcome::Passed, "", {}, {}});
  EXPECT_EQ(state.passed_units, std::vector<int>{2});
  state = running_at("finalize", 0, {1, 2, 3});
  // The chapter that loses its pass is the one in the redirect, not the one at the current index,
  // which is 0 here.
  finish_phase(state, {Outcome::Failed, "Chapter 2 has not passed.", Target{"writer", 2}, {}});
  EXPECT_EQ(state.passed_units, (std::vector<int>{1, 3}))
      << "the chapter sent back must pass again";
}

TEST(RunMachine, ANewChapterListReplacesTheUnitsAndForgetsPassesOutsideIt) {
  // Chapter 3 is not in the new list {1, 2}, so its pass goes, while chapter 1 keeps its own.
  // Finishing a book phase thus trims the passes, whereas re-targeting to one clears them all.
  RunState state = running_at("bible", 0, {1, 3});
  finish_phase(state, {Outcome::Done, "", {}, std::vector<int>{1, 2}});
  EXPECT_EQ(state.units, (std::vector<int>{1, 2}));
  EXPECT_EQ(state.passed_units, std::vector<int>{1});
}

TEST(RunMachine, AdvancingIsRefusedWithoutARunableState) {
  RunState none;
  EXPECT_EQ(refused_status([&] { check_can_advance(none); }), 409);
  RunState complete = running_at("finalize");
  complete.status = "complete";
  EXPECT_EQ(refused_status([&] { check_can_advance(complete); }), 409);
  RunState unknown = running_at("polish");
  EXPECT_EQ(refused_status([&] { check_can_advance(unknown); }), 409);
  // A chapter phase has nothing to work on when the list is empty, so it is refused before any
  // index is used.
  RunState no_units = running_at("writer");
  no_units.units.clear();
  EXPECT_EQ(refused_status([&] { check_can_advance(no_units); }), 409);
  RunState failed = running_at("writer");
  failed.status = "failed";
  EXPECT_EQ(refused_status([&] { check_can_advance(failed); }), 0)
      << "a failed run can be advanced";
}

TEST(RunMachine, RetargetingMovesTheRunAndMakesTheChapterPassAgain) {
  RunState state = running_at("finalize", 0, {1, 2, 3});
  state.status = "complete";
  // Works on a finished run too: the status returns to running, and only chapter 2 loses its pass.
  retarget(state, "writer", 2);
  EXPECT_EQ(state.current_phase, "writer");
  EXPECT_EQ(state.current_unit_index, 1u);
  EXPECT_EQ(state.status, "running");
  EXPECT_EQ(state.passed_units, (std::vector<int>{1, 3}));
  // Once chapter 2 passes again the other chapters are not redone.
  state.current_phase = "verify_unit";
  // With 1 and 3 still passed, chapter 2 completes the set and the run goes straight to assembly.
  finish_phase(state, {Outcome::Passed, "", {}, {}});
  EXPECT_EQ(state.current_phase, "assemble");

  state = running_at("editorial", 2, {1});
  retarget(state, "critics", std::nullopt);
  EXPECT_EQ(state.current_unit_index, 2u) << "without a chapter, the current one";
  // Index 7 lies beyond the three chapters and must not be used to look one up.
  state = running_at("assemble", 7, {1, 2, 3});
  retarget(state, "architect", std::nullopt);
  EXPECT_EQ(state.current_unit_index, 0u) << "an index past the list means the first chapter";

  state = running_at("writer", 1, {1, 2});
  state.last_error = "old";
  // The chapter number is ignored for a book phase: asking for 3 still gives index 0.
  retarget(state, "voice", 3);
  EXPECT_EQ(state.current_phase, "voice");
  EXPECT_EQ(state.current_unit_index, 0u);
  EXPECT_TRUE(state.passed_units.empty()) << "a book-level phase makes every chapter pass again";
  EXPECT_FALSE(state.last_error);
}

TEST(RunMachine, RetargetingRefusesWhatCannotBeChosen) {
  RunState state = running_at("writer");
  // Only phases that produce the author's material can be chosen. Gates, assembly, the adversarial
  // pass and unknown or empty names give 400, a bad request; the 409 cases further down are valid
  // requests that the run's state does not allow.
  for (const char* phase : {"verify_unit", "assemble", "adversarial", "finalize", "polish", ""})
    EXPECT_EQ(refused_status([&] { retarget(state, phase, std::nullopt); }), 400) << phase;
  EXPECT_EQ(refused_status([&] { retarget(state, "writer", 9); }), 400);
  RunState none;
  EXPECT_EQ(refused_status([&] { retarget(none, "writer", 1); }), 409);
  RunState no_units = running_at("voice");
  no_units.units.clear();
  EXPECT_EQ(refused_status([&] { retarget(no_units, "writer", std::nullopt); }), 409);
  // The same state went through all the refused moves on it above, so this shows that the checks
  // come before any change.
  EXPECT_EQ(state.current_phase, "writer") << "a refused move changes nothing";
}

TEST(RunMachine, AnOverrideIsKeptOnlyForTheCurrentPhaseAndChapter) {
  RunState state = running_at("writer", 1);
  // The run is at the writer of chapter 2. Another phase or another chapter is a conflict with
  // that state (409), while text of nothing but white space is a bad request (400).
  EXPECT_EQ(refused_status([&] { set_override(state, "critics", 2, "x"); }), 409);
  EXPECT_EQ(refused_status([&] { set_override(state, "writer", 3, "x"); }), 409);
  EXPECT_EQ(refused_status([&] { set_override(state, "writer", 2, " \n\t"); }), 400);
  // A gate only judges, so there is no text of its own to replace, even when phase and chapter
  // match.
  RunState gate = running_at("verify_unit", 1);
  EXPECT_EQ(refused_status([&] { set_override(gate, "verify_unit", 2, "x"); }), 400);
  RunState complete = running_at("finalize");
  complete.status = "complete";
  EXPECT_EQ(refused_status([&] { set_override(complete, "finalize", std::nullopt, "x"); }), 409);
  EXPECT_FALSE(state.pending_override);

  // Without a chapter number the override takes the current one, here chapter 2. The leading
  // spaces survive: white space matters for the blank check but is not trimmed from what is
  // stored.
  set_override(state, "writer", std::nullopt, "  My own chapter.");
  ASSERT_TRUE(state.pending_override);
  EXPECT_EQ(state.pending_override->chapter, 2);
  EXPECT_EQ(state.pending_override->content, "  My own chapter.") << "kept as typed";
  RunState book = running_at("bible", 0);
  // The chapter number 5 is dropped, not refused, although the run has no such chapter.
  set_override(book, "bible", 5, "## Outline\n1. One");
  EXPECT_FALSE(book.pending_override->chapter) << "a book-level phase has no chapter";
}

TEST(RunMachine, AGateThatKeepsFailingHaltsTheRunUntilTheAuthorActs) {
  // Either of these moves must lift the halt. The override names the current phase, which works
  // because a failed gate has already moved the run to the writer; an override on the gate itself
  // would be refused.
  const std::vector<std::pair<std::string, std::function<void(RunState&)>>> author_moves = {
      {"re-target", [](RunState& s) { retarget(s, "writer", 2); }},
      {"override", [](RunState& s) { set_override(s, s.current_phase, std::nullopt, "Mine."); }},
  };
  // Both gates are tried with both moves, four cases in all. The verify gate needs no redirect,
  // since it returns to its own chapter's writer, while finalize has to name one.
  for (const auto& [gate, redirect] : std::vector<std::pair<std::string, std::optional<Target>>>{
           {"verify_unit", std::nullopt}, {"finalize", Target{"writer", 2}}}) {
    for (const auto& [name, move] : author_moves) {
      SCOPED_TRACE(gate + ", then " + name);
      RunState state = running_at(gate, 1, {1, 3});
      for (int attempt = 1; attempt <= kMaxGateFailures; ++attempt) {
        // Checked before each failure, so the run must stay runnable after the first and second
        // and halt exactly at the third.
        EXPECT_EQ(refused_status([&] { check_can_advance(state); }), 0) << "attempt " << attempt;
        // Each failure moves the run to the writer, so the phase and index are put back to fail
        // the same gate for the same chapter again.
        state.current_phase = gate;
        state.current_unit_index = 1;
        finish_phase(state, {Outcome::Failed, "Chapter 2: too short.", redirect, {}});
      }
      ASSERT_TRUE(state.halted);
      EXPECT_NE(state.halted->find("3 times"), std::string::npos) << *state.halted;
      EXPECT_NE(state.last_error->find("too short"), std::string::npos) << "the reasons are kept";
      EXPECT_EQ(refused_status([&] { check_can_advance(state); }), 409);
      move(state);
      EXPECT_FALSE(state.halted);
      EXPECT_TRUE(state.gate_failures.empty()) << "the gate gets its tries again";
      EXPECT_EQ(refused_status([&] { check_can_advance(state); }), 0);
    }
  }
  RunState state = running_at("verify_unit", 1);
  finish_phase(state, {Outcome::Failed, "short", {}, {}});
  // One failure followed by a pass leaves no count, so failures from before a pass do not add up
  // towards a later halt.
  state.current_phase = "verify_unit";
  finish_phase(state, {Outcome::Passed, "", {}, {}});
  EXPECT_TRUE(state.gate_failures.empty()) << "a pass forgets the chapter's earlier failures";
}

TEST(RunMachine, TheLogKeepsItsNewestSteps) {
  RunState state = running_at("writer");
  // Of steps 0 to 2099 the first 100 are dropped, leaving 100 to 2099 with the newest at the end.
  for (int i = 0; i < 2100; ++i) record_step(state, {i, "writer", 1, "done", "m", "t"});
  EXPECT_EQ(state.history.size(), 2000u);
  EXPECT_EQ(state.history.back().step, 2099);
}

}  // namespace
}  // namespace tessaly::pipeline
