/*
 * Moves a project's run from state to state: start, one phase per advance, override, re-target,
 * reset and a new brief. Operations that change the run take a RunGuard before they write the
 * stored state. An advance works from a snapshot: it hands the state to the phase's runner in a
 * PhaseContext, and only when the runner returns does it record the step and move the run on. If
 * the runner throws, the failure is noted and the run stays at the phase, with its paid replies
 * kept for the next try.
 */
#include "pipeline/pipeline_service.hpp"

#include <chrono>
#include <cmath>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/ids.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "pipeline/archive.hpp"
#include "pipeline/author_content.hpp"
#include "pipeline/outline.hpp"
#include "pipeline/phase_catalog.hpp"
#include "pipeline/phase_context.hpp"
#include "pipeline/run_machine.hpp"
#include "pipeline/run_store.hpp"
#include "projects/project_files.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;

// When a 21st replaced brief would be kept, the oldest is dropped; typing that dropped text again
// then counts as direction for a step.
constexpr size_t kEarlierBriefsKept = 20;

/// Where a revision starts: the first book-level phase whose material is missing, else the first
/// chapter's plan.
std::string revision_start(const Artifacts& files) {
  if (!files.exists(layout::kOutlineData)) return "bible";
  if (!files.exists(layout::kVoiceSpec)) return "voice";
  if (!files.exists(layout::kLockedOutline)) return "editorial_lock";
  return "architect";
}

size_t count_files(const fs::path& dir, const std::function<bool(const fs::path&)>& wanted) {
  size_t count = 0;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return 0;
  // The error code keeps a failed step of the walk from throwing; the count then ends with what
  // was found so far.
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && wanted(it->path())) ++count;
  return count;
}

bool is_critic_review(const fs::path& path) {
  for (auto critic : critic_types())
    if (path.filename() == std::string(critic) + ".json") return true;
  return false;
}

// Drafts end in .md as well, so they are ruled out separately: chapter_3.md counts,
// chapter_3_draft.md does not.
bool is_prose_chapter(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.starts_with("chapter_") && name.ends_with(".md") && !name.ends_with("_draft.md");
}

// Gives the author's saved text only to the step it was saved for. Text for the writer phase of
// chapter 4 is held back while the run is at chapter 3; for a book-level phase the phase alone has
// to match.
std::optional<std::string> pending_content(const RunState& state) {
  const auto& o = state.pending_override;
  if (!o || o->phase != state.current_phase) return std::nullopt;
  if (is_per_unit(o->phase) && o->chapter != state.current_unit()) return std::nullopt;
  return o->content;
}

// Describes the step the state stands at now, so it has to be called before finish_phase moves the
// run on. The chapter is left empty for book-level phases.
StepRecord step_record(const RunState& state, std::string outcome, std::string model) {
  StepRecord step{state.steps,        state.current_phase, std::nullopt,
                  std::move(outcome), std::move(model),    projects::now_iso()};
  if (is_per_unit(state.current_phase)) step.chapter = state.current_unit();
  return step;
}

// Rounded to a tenth of a second: 12.34 becomes 123.4, then 123, then 12.3. The steady clock keeps
// a change of the system time out of the result.
double seconds_since(std::chrono::steady_clock::time_point start) {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::round(std::chrono::duration<double>(elapsed).count() * 10) / 10;
}

/// Notes a phase that did not finish, with what its calls cost, so the author sees why (and
/// what was spent) when they come back. The run stays at the phase, to run again.
void record_failure(const fs::path& root, const RunState& started, const std::string& outcome,
                    const std::string& detail, const PhaseContext& ctx, double seconds) {
  // Errors in here are logged and swallowed, because the caller is about to throw the phase's own
  // error and that one must reach the author.
  try {
    update_run(root, [&](RunState& state) {
      // The failure belongs to the run the phase was started for; if another run is stored by now,
      // its log is left alone.
      if (state.run_id != started.run_id) return;
      state.last_error = detail;
      // The step count is not raised here. Paid replies are matched by run, step count, phase and
      // chapter, so the next try at this phase still finds them.
      StepRecord step = step_record(state, outcome, "");
      step.verdict = outcome;
      step.warnings.push_back(detail);
      step.seconds = seconds;
      step.usage = ctx.usage.to_json();
      record_step(state, std::move(step));
    });
  } catch (const std::exception& error) {
    core::log_error("pipeline: could not record a failed phase: {}", error.what());
  }
}

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed:
      return "passed";
    case Outcome::Failed:
      return "failed";
    default:
      return "done";
  }
}

/// The step's direction: what the author typed for it, never the brief or one it replaced.
std::string direction_of(const RunState& state, const std::string& instructions) {
  const std::string typed = trimmed(instructions);
  // Both sides are compared trimmed. With the brief "A" and an earlier brief "B", typing " A " or
  // "B" gives no direction, while "C" is passed on as "C".
  if (typed.empty() || typed == trimmed(state.instructions)) return "";
  for (const auto& earlier : state.earlier_briefs)
    if (typed == trimmed(earlier)) return "";
  return typed;
}

}  // namespace

json PipelineService::run_state(const fs::path& root) const {
  json out = to_public_json(load_run(root));
  auto running = running_phase(root);
  out["running_phase"] = running ? json(*running) : json(nullptr);
  return out;
}

json PipelineService::cancel_phase(const fs::path& root) {
  if (!request_cancel(root))
    throw core::conflict(
        "No pipeline phase is running for this project, so there is nothing to cancel.");
  return {{"cancelling", true}};
}

json PipelineService::existing_material(const fs::path& root) const {
  const Artifacts files(root);
  const size_t chapters = count_files(files.folder("prose"), is_prose_chapter);
  const size_t critics = count_files(files.folder("reviews"), is_critic_review);
  const bool bible = files.exists(layout::kOutlineData);
  return {{"has_material", chapters > 0 || critics > 0 || bible},
          {"chapter_count", chapters},
          {"critic_count", critics}};
}

json PipelineService::start(const fs::path& root, const StartRequest& request) {
  projects::require_one_of("rerun mode", request.mode, {"fresh", "revise"});
  RunGuard guard(root);
  const Artifacts files(root);
  // Read before anything is archived or saved, since a blank request takes its brief from here.
  const RunState previous = load_run(root);
  // The first phase and the empty chapter list given here are those of a fresh run; a revision
  // replaces both below.
  StartOptions options{
      core::uuid_v4(),
      request.mode,
      request.project_name,
      trimmed(request.instructions).empty() ? previous.instructions : request.instructions,
      "bible",
      {}};
  if (trimmed(options.project_name).empty()) options.project_name = projects::read_meta(root).title;

  std::optional<std::string> archive;
  if (request.mode == "fresh") {
    archive = archive_run_material(root);
  } else {
    // Copied, not moved: the revision still reads these files where they are.
    archive = archive_copy(root, "revise", {"design", "prose", "reviews", "manifest"});
    files.remove(layout::kCompletionPass);
    options.first_phase = revision_start(files);
    // A revision that starts at the architect skips the bible and the lock, the phases that
    // otherwise tell the run its chapter numbers, so they are taken from the existing outline.
    options.units = unit_numbers(load_outline(files));
  }
  RunState state = start_run(options);
  state.started_at = projects::now_iso();
  save_run(root, state);
  prune_kept_runs(root);
  json reply = {{"started", true}, {"mode", request.mode}, {"state", to_public_json(state)}};
  if (archive) reply["archive"] = *archive;
  return reply;
}

json PipelineService::advance(const fs::path& root, const std::string& instructions,
                              const std::function<bool()>& cancelled, const ai::SpendTag& spend) {
  // The phase is read here before the guard is held, so the state is loaded again on the next line
  // and compared with it below.
  RunGuard guard(root, load_run(root).current_phase);
  const RunState state = load_run(root);
  check_can_advance(state);
  const std::string phase = state.current_phase;
  // Suppose another advance finishes the architect between the first read and the guard: the guard
  // then names "architect" while the stored run is at "writer". Going on would run one phase under
  // the name of another.
  if (running_phase(root) != phase)
    throw core::conflict("The run moved on while this phase was starting. Reload and try again.");
  const auto started = std::chrono::steady_clock::now();
  const Artifacts files(root);
  const int unit = is_per_unit(phase) ? state.current_unit() : 0;
  PaidReplies paid(files, state, unit);
  // The context holds the address of `paid`, and its cancel check captures the guard and
  // `cancelled` by reference, so it must not outlive this call.
  PhaseContext ctx{ai_,
                   files,
                   projects::read_meta(root),
                   state,
                   unit,
                   direction_of(state, instructions),
                   pending_content(state),
                   [&] { return guard.cancel_requested() || (cancelled && cancelled()); },
                   &paid,
                   {},
                   spend};
  PhaseRun run;
  try {
    run = phase_runner(phase)(ctx);
  } catch (const core::ApiError& error) {
    // The guard's flag decides, not the error: whatever ApiError surfaces after the author's
    // cancel is reported as a cancel. A stop asked for through `cancelled` alone is recorded as an
    // ordinary error.
    if (guard.cancel_requested()) {
      const std::string detail = fmt::format(
          "You cancelled the {} phase. Nothing of it was written; Run Next Phase runs it again, "
          "from the replies already paid for.",
          phase_label(phase));
      record_failure(root, state, "cancelled", detail, ctx, seconds_since(started));
      throw core::conflict(detail);
    }
    record_failure(root, state, "error", error.detail(), ctx, seconds_since(started));
    throw;
  } catch (const std::exception& error) {
    // The author's record gets a general sentence instead of the exception's text; the exception
    // itself goes on to the caller.
    record_failure(root, state, "error",
                   fmt::format("The {} phase stopped with an internal error.", phase), ctx,
                   seconds_since(started));
    throw;
  }
  const RunState stored = update_run(root, [&](RunState& current) {
    // Only the brief can have changed meanwhile: every other change waits for this advance.
    StepRecord step = step_record(current, outcome_name(run.outcome.outcome), run.model_used);
    step.verdict = run.verdict.empty() ? step.outcome : run.verdict;
    step.warnings = run.warnings;
    step.seconds = seconds_since(started);
    step.usage = ctx.usage.to_json();
    // Raised after the step was described and before the run moves on: the step that ran as number
    // 7 is logged as 7, and the next one gets 8.
    current.steps += 1;
    record_step(current, std::move(step));
    finish_phase(current, run.outcome);
  });
  // Cleared only after the new state is stored. If the update throws, the replies remain and the
  // phase can run again without paying twice.
  paid.clear();
  json reply = {{"phase", phase}, {"state", to_public_json(stored)}, {"result", run.result}};
  // The guard is still held while the reply is built, but the phase is over, so the reply says
  // that none is running.
  reply["state"]["running_phase"] = nullptr;
  reply["usage"] = ctx.usage.to_json();
  if (!run.model_used.empty()) reply["model_used"] = run.model_used;
  return reply;
}

json PipelineService::set_override(const fs::path& root, const std::string& phase,
                                   std::optional<int> chapter, const std::string& content) {
  RunGuard guard(root);
  update_run(root, [&](RunState& state) {
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    pipeline::set_override(state, phase, chapter, content);
    check_author_content(phase, content);
  });
  return {{"saved", true}, {"phase", phase}};
}

json PipelineService::reset(const fs::path& root) {
  RunGuard guard(root);
  const std::string brief = load_run(root).instructions;
  auto archive = archive_run_material(root);
  // A default state with only the brief put back: the step log, a pending override and the earlier
  // briefs do not carry over.
  RunState state;
  state.instructions = brief;
  save_run(root, state);
  prune_kept_runs(root);
  json reply = {{"reset", true}};
  if (archive) reply["archive"] = *archive;
  return reply;
}

json PipelineService::rerun(const fs::path& root, const std::string& phase,
                            std::optional<int> chapter) {
  RunGuard guard(root);
  // The state is changed before any file is touched, so a target that retarget refuses by throwing
  // leaves the chapters and the completion marker in place.
  const RunState state = update_run(root, [&](RunState& current) {
    retarget(current, phase, chapter);
    // A book-level phase starts the chapters over: what they were is archived, not revised.
    if (!is_per_unit(phase)) current.mode = "fresh";
  });
  // The run is no longer complete; its old completion marker would say otherwise.
  Artifacts(root).remove(layout::kCompletionPass);
  json reply = {{"retargeted", true}, {"state", to_public_json(state)}};
  if (!is_per_unit(phase)) {
    // The archive is labelled with the target, for example "before-voice". A per-chapter target
    // skips this and keeps its files in place.
    if (auto archive =
            archive_move(root, "before-" + phase, {"design", "prose", "reviews", "manifest"}))
      reply["archive"] = *archive;
    prune_kept_runs(root);
  }
  return reply;
}

json PipelineService::update_instructions(const fs::path& root, const std::string& instructions) {
  if (core::trim_view(instructions).empty())
    throw core::bad_request("The new brief is empty. Write what the run should aim for.");
  // The brief has a guard of its own kind because it may change while a phase runs. That phase
  // goes on with the snapshot it was given; the new brief counts from the next advance.
  auto guard = RunGuard::for_brief(root);
  const RunState state = update_run(root, [&](RunState& current) {
    const std::string earlier = trimmed(current.instructions);
    if (!earlier.empty() && earlier != trimmed(instructions)) {
      // Erasing before appending moves a repeated brief to the newest place instead of listing it
      // twice: with A and B kept and A being replaced again, the list becomes B, A.
      std::erase(current.earlier_briefs, earlier);
      current.earlier_briefs.push_back(earlier);
      if (current.earlier_briefs.size() > kEarlierBriefsKept)
        current.earlier_briefs.erase(current.earlier_briefs.begin());
    }
    current.instructions = instructions;
  });
  return {{"updated", true}, {"instructions", state.instructions}};
}

}  // namespace tessaly::pipeline
