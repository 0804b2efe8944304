// The deterministic gates: the verify gate of each chapter and the finalize gate of the run.
// They call no model; every verdict comes with the reasons that decided it.
#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include "core/text.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/phases.hpp"
#include "pipeline/reply_fields.hpp"
#include "pipeline/reviews.hpp"
#include "pipeline/run_material.hpp"
#include "projects/project_files.hpp"

namespace tessaly::pipeline {
namespace {

// Both limits are inclusive: a plan of 2000 words accepts 1400 to 3000.
constexpr double kMinShare = 0.7;  // of the plan's target words
constexpr double kMaxShare = 1.5;

// One line of the verify gate. The detail of a failed check is pasted into the failure message and
// handed to the writer, so it must read as a reason by itself.
struct Check {
  std::string name;
  bool ok = true;
  std::string detail;
};

json checks_json(const std::vector<Check>& checks) {
  json out = json::array();
  for (const auto& c : checks)
    out.push_back({{"check", c.name}, {"ok", c.ok}, {"detail", c.detail}});
  return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : std::string(separator)) + part;
  return out;
}

// For messages only. Searching the chapter uses the full quote, since a shortened one might not
// match.
std::string short_quote(const std::string& quote) { return excerpt(quote, 120); }

/// How the editor answered each finding, by finding id.
std::map<std::string, std::string> resolutions(const Artifacts& files, int unit) {
  // Without an editorial record the map is empty and each finding counts as unanswered. If a
  // finding is answered twice, the later entry wins.
  std::map<std::string, std::string> out;
  auto record = files.read_json(layout::editorial(unit));
  if (!record) return out;
  for (const auto& item : reply_list(*record, {"resolutions"}))
    out[reply_text(item, {"finding"})] = reply_text(item, {"action"});
  return out;
}

Check word_count_check(int words, int target) {
  // Rounding goes inwards, so no count outside the share gets through: a target of 1501 gives
  // 1050.7 and 2251.5, hence 1051 to 2251.
  const int least = static_cast<int>(std::ceil(target * kMinShare));
  const int most = static_cast<int>(std::floor(target * kMaxShare));
  Check check{"word_count", true,
              fmt::format("{} words; the plan asks for about {}.", words, target)};
  if (words < least) {
    check.ok = false;
    check.detail =
        fmt::format("{} words, short of the plan's {} (at least {} needed).", words, target, least);
  } else if (words > most) {
    check.ok = false;
    check.detail =
        fmt::format("{} words, far over the plan's {} (at most {}).", words, target, most);
  }
  return check;
}

// Decides from the files alone whether a chapter passes. It gathers all the checks instead of
// stopping at the first failure, so one revision by the writer can deal with all the reasons
// together.
PhaseRun run_verify(PhaseContext& ctx) {
  const int unit = ctx.unit;
  const RunMaterial material = read_material(ctx.files);
  const int target = target_words(read_plan(ctx.files, unit), find_chapter(material.outline, unit));
  std::vector<Check> checks;
  int words = 0;

  auto chapter = ctx.files.read(layout::chapter(unit));
  // A missing chapter fails its check and leaves the word count at 0, but the critics are still
  // examined below, so their problems are reported in the same run.
  if (!chapter || core::trim_view(*chapter).empty()) {
    checks.push_back(
        {"chapter", false, "there is no edited chapter yet (the editorial phase writes it)."});
  } else {
    // Counts what chapter_body returns, not the whole file.
    words = static_cast<int>(count_words(chapter_body(*chapter)));
    checks.push_back(word_count_check(words, target));
  }

  const auto answered = resolutions(ctx.files, unit);
  // Goes by the expected critic types and not by the files found, so an absent review shows up as
  // a failure.
  for (auto critic : critic_types()) {
    auto review = read_review(ctx.files, unit, critic);
    if (!review) {
      checks.push_back({fmt::format("{}_critic", critic), false,
                        fmt::format("the {} critic's review is missing.", critic)});
      continue;
    }
    if (!review->usable) {
      checks.push_back({fmt::format("{}_critic", critic), false,
                        fmt::format("the {} critic returned no usable verdict.", critic)});
      continue;
    }
    // The critic's verdict is only recorded. What can fail the chapter from here on is a blocking
    // finding left unaddressed, so a critic may have been harsh and the chapter still pass once
    // those are dealt with.
    checks.push_back({fmt::format("{}_critic", critic), true,
                      fmt::format("the {} critic's verdict is {}.", critic, review->verdict)});
    for (const auto& f : review->findings) {
      if (!f.blocking()) continue;
      const std::string quote = short_quote(f.quote);
      // No line means the quote was not located in the draft. The check is recorded as ok so that
      // the finding stays visible without holding the chapter.
      if (!f.line) {
        checks.push_back({f.id, true,
                          fmt::format("the blocking finding “{}” does not quote the draft, so "
                                      "there is nothing to check.",
                                      quote)});
        continue;
      }
      auto it = answered.find(f.id);
      const std::string action = it == answered.end() ? "" : it->second;
      // Looks in the edited chapter, while the finding's own line refers to the draft.
      const bool still_there = chapter && locate_quote(*chapter, f.quote).has_value();
      // "rejected" and "author" close a finding even if the quote is still there. "fixed" or no
      // answer closes it only when the quote is gone, so a claimed fix that left the sentence in
      // place fails. Any other action word leaves the finding open.
      const bool addressed = action == "rejected" || action == "author" ||
                             (!still_there && (action.empty() || action == "fixed"));
      checks.push_back(
          {f.id, addressed,
           addressed ? fmt::format("the blocking {} finding “{}” was addressed.", critic, quote)
                     : fmt::format("the blocking {} finding “{}” ({}) was not "
                                   "addressed.",
                                   critic, quote, f.issue)});
    }
  }

  // These carry the chapter number because the gate's list is read by itself. The outcome's
  // message below names the chapter once and so joins the bare details.
  std::vector<std::string> failures;
  for (const auto& c : checks)
    if (!c.ok) failures.push_back(fmt::format("Chapter {}: {}", unit, c.detail));
  const bool passed = failures.empty();
  json gate = {{"verdict", passed ? "PASS" : "FAIL"},
               {"chapter", unit},
               {"word_count", words},
               {"target_words", target},
               {"checks", checks_json(checks)},
               {"chapter_failures", failures}};

  PhaseRun run;
  run.verdict = gate["verdict"];
  if (!passed) run.warnings = failures;
  // Written on failure as well as on success: the finalize gate reads this file, and a new FAIL
  // has to replace an earlier PASS.
  run.result["artifact"] = ctx.files.write_json(layout::verify(unit), gate);
  run.result["gate"] = gate;
  run.result["word_count"] = words;
  run.outcome.outcome = passed ? Outcome::Passed : Outcome::Failed;
  if (!passed) {
    std::vector<std::string> reasons;
    for (const auto& c : checks)
      if (!c.ok) reasons.push_back(c.detail);
    run.outcome.failure = fmt::format(
        "Chapter {} did not pass its verify gate: {} Run Next Phase to have the writer revise it "
        "with these reasons.",
        unit, joined(reasons, " "));
  }
  return run;
}

/// An artifact the completion manifest requires, and the phase that writes it.
struct Item {
  // The path as the artifact store takes it; artifact_path turns it into the form shown to the
  // author.
  std::string inner;
  std::string phase;
  // Empty for an artifact of the whole book.
  std::optional<int> chapter;
};

// The order matters: the finalize gate sends the run back to the phase of the first missing item,
// so earlier phases come first. There are eight items for the book and five per chapter plus one
// for each critic; with five critics, three chapters make 8 + 3 * 10 = 38.
std::vector<Item> required_items(const std::vector<int>& units) {
  std::vector<Item> items = {{std::string(layout::kConcept), "bible", {}},
                             {std::string(layout::kOutlineData), "bible", {}},
                             {std::string(layout::kFormatRules), "bible", {}},
                             {std::string(layout::kVoiceSpec), "voice", {}},
                             {std::string(layout::kEditorialLock), "editorial_lock", {}},
                             {std::string(layout::kLockedOutline), "editorial_lock", {}}};
  for (int unit : units) {
    items.push_back({layout::plan(unit), "architect", unit});
    items.push_back({layout::draft(unit), "writer", unit});
    for (auto critic : critic_types())
      items.push_back({layout::critic_review(unit, critic), "critics", unit});
    items.push_back({layout::editorial(unit), "editorial", unit});
    items.push_back({layout::chapter(unit), "editorial", unit});
    items.push_back({layout::verify(unit), "verify_unit", unit});
  }
  items.push_back({std::string(layout::kAssembled), "assemble", {}});
  items.push_back({std::string(layout::kAdversarial), "adversarial", {}});
  return items;
}

/// The chapters the last assembly put into the manuscript, in order.
std::optional<std::vector<int>> assembled_units(const Artifacts& files) {
  // No record gives nullopt, which is distinct from a record that lists no chapters.
  auto record = files.read_json(layout::kAssembly);
  if (!record) return std::nullopt;
  std::vector<int> out;
  for (const auto& unit : reply_list(*record, {"chapters"}))
    if (unit.is_number_integer()) out.push_back(unit.get<int>());
  return out;
}

// An absent review gives an empty verdict and no failure here, since the missing file is already
// among the required items.
std::string adversarial_verdict(const Artifacts& files) {
  auto review = files.read_json(layout::kAdversarial);
  return review ? reply_text(*review, {"verdict"}) : "";
}

bool verify_passed(const Artifacts& files, int unit) {
  auto gate = files.read_json(layout::verify(unit));
  return gate && reply_text(*gate, {"verdict"}) == "PASS";
}

// Checks the chapters' gates, then the required files, then what was assembled. All problems are
// listed, but the first one found decides where the run goes back to, so the checks must stay in
// pipeline order.
PhaseRun run_finalize(PhaseContext& ctx) {
  const auto& units = ctx.state.units;
  std::vector<std::string> failures;
  std::optional<Target> back_to;
  // Only the first call has an effect. If chapter 2 has not passed and chapter 4 has no draft, the
  // run goes to the writer for chapter 2.
  auto send_back = [&](std::string phase, std::optional<int> chapter) {
    if (!back_to) back_to = Target{std::move(phase), chapter};
  };

  if (units.empty()) {
    failures.push_back("The run has no chapters.");
    send_back("bible", std::nullopt);
  }
  for (int unit : units) {
    // The run state and the gate file must agree. A chapter marked as passed whose gate file is
    // gone or says FAIL goes back to the writer.
    if (ctx.state.unit_passed(unit) && verify_passed(ctx.files, unit)) continue;
    failures.push_back(fmt::format("Chapter {} has not passed its verify gate.", unit));
    send_back("writer", unit);
  }
  // Taken before missing files are added to the same list. This is what separates FAIL, where a
  // chapter or the run itself is at fault, from INCOMPLETE.
  const bool units_failed = !failures.empty();

  json items = json::array();
  for (const auto& item : required_items(units)) {
    const bool exists = ctx.files.exists(item.inner);
    // Present files are listed too, so the manifest shows the full set and total_items doesn't
    // depend on what is missing.
    items.push_back({{"path", artifact_path(item.inner)}, {"exists", exists}});
    if (exists) continue;
    failures.push_back(fmt::format("{} is missing.", artifact_path(item.inner)));
    send_back(item.phase, item.chapter);
  }
  // The assembly's own list of chapters, not the manuscript's headings: a scene break or a
  // heading inside a chapter must not make the book look short or long.
  const auto assembled = assembled_units(ctx.files);
  const size_t detected = assembled ? assembled->size() : 0;
  // Skipped when the assembled text is absent, which is already reported. An empty optional equals
  // no list, so a missing record counts as a mismatch, and so does a different order: {2, 1} is
  // not {1, 2}.
  if (ctx.files.exists(layout::kAssembled) && assembled != units) {
    failures.push_back(
        fmt::format("The assembled manuscript holds chapters {}; the run has chapters {}.",
                    assembled ? fmt::format("{}", fmt::join(*assembled, ", ")) : "(no record)",
                    fmt::format("{}", fmt::join(units, ", "))));
    send_back("assemble", std::nullopt);
  }
  const std::string reader = adversarial_verdict(ctx.files);

  const std::string verdict = failures.empty() ? "PASS" : units_failed ? "FAIL" : "INCOMPLETE";
  json manifest = {{"verdict", verdict},
                   {"run_id", ctx.state.run_id},
                   {"project", ctx.meta.title},
                   {"checked_at", projects::now_iso()},
                   {"chapters", units},
                   {"chapters_detected", detected},
                   {"total_items", items.size()},
                   {"items", items},
                   {"chapter_failures", failures},
                   {"adversarial_verdict", reader}};
  PhaseRun run;
  run.verdict = verdict;
  run.warnings = failures;
  // A BROKEN read doesn't change the verdict. It is added to the warnings only, so the manifest's
  // failures stay empty on a pass.
  if (verdict == "PASS" && reader == "BROKEN")
    run.warnings.push_back("The adversarial read found the book BROKEN; you chose to finalize it.");
  json artifacts = json::array({ctx.files.write_json(layout::kManifest, manifest)});
  if (verdict == "PASS") {
    artifacts.push_back(ctx.files.write(
        layout::kCompletionPass,
        fmt::format("COMPLETION_PASS\n\nProject: {}\nRun: {}\nChapters: {}\nChecked: {}\n\nEvery "
                    "chapter passed its verify gate and the completion manifest is complete.\n",
                    ctx.meta.title, ctx.state.run_id, units.size(),
                    manifest["checked_at"].get<std::string>())));
    run.outcome.outcome = Outcome::Passed;
  } else {
    // Removes the marker left by an earlier pass, which would otherwise contradict the manifest
    // just written.
    ctx.files.remove(layout::kCompletionPass);
    run.outcome.outcome = Outcome::Failed;
    run.outcome.redirect = back_to;
    // Reading back_to relies on each failure above being paired with a send_back call. A new check
    // that adds a failure must do the same, or this dereferences an empty optional.
    run.outcome.failure = fmt::format(
        "The finalize gate found the run {}: {} The run goes back to the {} phase{}.",
        verdict == "FAIL" ? "failing" : "incomplete", joined(failures, " "), back_to->phase,
        back_to->chapter ? fmt::format(" for chapter {}", *back_to->chapter) : "");
  }
  run.result["artifacts"] = std::move(artifacts);
  run.result["finalize_result"] = {{"finalize_verdict", verdict}, {"chapter_failures", failures}};
  run.result["manifest"] = {{"chapters_detected", detected}, {"total_items", items.size()}};
  return run;
}

}  // namespace

// A null runner means the key names neither gate.
PhaseRunner gate_phase_runner(std::string_view key) {
  if (key == "verify_unit") return run_verify;
  if (key == "finalize") return run_finalize;
  return nullptr;
}

}  // namespace tessaly::pipeline
