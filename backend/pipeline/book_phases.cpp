// The phases over the whole book: assembling the manuscript and the adversarial read of it.
#include <fmt/core.h>

#include "ai/long_text.hpp"
#include "ai/prompt.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "pipeline/assembly.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/phase_model.hpp"
#include "pipeline/phases.hpp"
#include "pipeline/reply_fields.hpp"
#include "pipeline/run_material.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;

/// The adversarial reader reads the manuscript in parts of at most this many bytes.
constexpr size_t kManuscriptPartChars = 120'000;

// Joins the finished chapters into one text and stores it, then has write_into_manuscript place
// the same chapters in manuscript/. The joined text holds the pipeline's chapters even where the
// author's own file is kept in manuscript/, so the adversarial read and the word count are about
// the pipeline's version.
PhaseRun run_assemble(PhaseContext& ctx) {
  const std::vector<FinishedChapter> chapters = finished_chapters(ctx.files, ctx.state.units);
  std::string novel;
  // The newline goes in only once there is text, so contents "A" and "B" become "A\nB" with
  // nothing in front of the first chapter.
  for (const auto& chapter : chapters) novel += (novel.empty() ? "" : "\n") + chapter.content;
  PhaseRun run;
  json artifacts = json::array({ctx.files.write(layout::kAssembled, novel)});
  const ManuscriptUpdate update = write_into_manuscript(ctx.files.root(), chapters);
  for (const auto& name : update.written) artifacts.push_back("manuscript/" + name);
  if (update.snapshot) artifacts.push_back(*update.snapshot);
  // A kept chapter is a warning and not an error: the phase still completes, and the message names
  // both files so the author can compare them.
  for (const auto& k : update.kept) {
    run.warnings.push_back(
        fmt::format("Chapter {}: manuscript/{} was written or changed by hand, so it was kept. The "
                    "pipeline's chapter is in {}.",
                    k.unit, k.filename, artifact_path(layout::chapter(k.unit))));
  }
  for (const auto& other : update.outside) run.warnings.push_back(other.note);
  // The finalize gate counts the book's chapters from this record.
  json record = {
      {"chapters", ctx.state.units}, {"written", update.written}, {"words", count_words(novel)}};
  // Written after the manuscript update, so an exception there leaves the previous record in
  // place. "chapters" lists the run's units while "written" names only the files placed, so a kept
  // chapter still counts as assembled.
  artifacts.push_back(ctx.files.write_json(layout::kAssembly, record));
  run.result["artifacts"] = std::move(artifacts);
  run.result["word_count"] = count_words(novel);
  if (!run.warnings.empty()) {
    // Not a gate that holds the run: it tells the author, in the gate panel, what was kept.
    run.verdict = "AUTHOR_CHAPTERS_KEPT";
    run.result["gate"] = {{"verdict", run.verdict}, {"chapter_failures", run.warnings}};
  }
  return run;
}

// The comparison is case-sensitive, so callers pass upper case. An unknown word ranks 0, below
// SOUND, so a recognised verdict from another part can replace it.
int severity_rank(const std::string& verdict) {
  if (verdict == "BROKEN") return 3;
  if (verdict == "FLAWED") return 2;
  if (verdict == "SOUND") return 1;
  return 0;
}

// Builds one review record, either from the author's own text or from a model that reads the
// manuscript part by part. Both branches fill the same keys, so the code after them stores and
// reports the review without knowing its source.
PhaseRun run_adversarial(PhaseContext& ctx) {
  auto manuscript = ctx.files.read(layout::kAssembled);
  if (!manuscript || core::trim_view(*manuscript).empty()) {
    throw core::conflict(
        "The manuscript has not been assembled yet. Re-target the run so it reaches the assemble "
        "phase again.");
  }
  PhaseRun run;
  json review;
  // The author's text replaces the model read entirely. Its verdict AUTHOR can't match BROKEN
  // below, so this branch never fails the run.
  if (ctx.override_text) {
    review = {{"source", "author"},
              {"verdict", "AUTHOR"},
              {"summary", trimmed(*ctx.override_text)},
              {"findings", json::array()}};
  } else {
    const RunMaterial material = read_material(ctx.files);
    PhaseModel model(ctx, "adversarial", pipeline_prompt("adversarial_system"));
    // A manuscript of 300'000 bytes needs at least three parts, each a separate model call with
    // its own verdict, summary and findings.
    const auto parts = ai::split_for_reading(*manuscript, kManuscriptPartChars);
    std::string verdict, summary;
    json findings = json::array();
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::string label =
          parts.size() == 1 ? "the whole" : fmt::format("part {} of {}", i + 1, parts.size());
      json answer = model.ask_json(
          ai::fill(pipeline_prompt("adversarial_user"), {{"part_label", label},
                                                         {"title", ctx.meta.title},
                                                         {"concept", material.concept_text},
                                                         {"manuscript", std::string(parts[i])}}));
      std::string part_verdict = reply_text(answer, {"verdict"});
      // Models vary in letter case, and severity_rank would give "broken" rank 0.
      for (char& c : part_verdict)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // The worst part decides for the book: SOUND, BROKEN, FLAWED ends as BROKEN. On equal rank
      // the earlier verdict stays.
      if (verdict.empty() || severity_rank(part_verdict) > severity_rank(verdict))
        verdict = part_verdict;
      if (auto text = reply_text(answer, {"summary"}); !text.empty())
        summary += (summary.empty() ? "" : "\n\n") + text;
      for (const auto& item : reply_list(answer, {"findings", "issues"})) {
        if (!item.is_object()) continue;
        json finding = {{"quote", reply_text(item, {"quote"})},
                        {"issue", reply_text(item, {"issue", "problem"})},
                        {"severity", reply_text(item, {"severity"})}};
        // The chapter is copied only when it is an integer. Otherwise the key stays absent, which
        // is what the concern text below tests for.
        if (auto chapter = item.find("chapter");
            chapter != item.end() && chapter->is_number_integer())
          finding["chapter"] = *chapter;
        // The quote is looked up in the whole manuscript, not in the part the model read, so the
        // line counts from the top of the assembled text. A quote that isn't found keeps its
        // finding, marked as not located.
        auto line = locate_quote(*manuscript, finding["quote"].get<std::string>());
        finding["located"] = line.has_value();
        if (line) finding["line"] = *line;
        findings.push_back(std::move(finding));
      }
    }
    review = {{"source", "model"},
              {"verdict", verdict.empty() ? "?" : verdict},
              {"summary", summary},
              {"findings", findings},
              {"parts", parts.size()}};
    run.model_used = model.model_id();
  }
  run.result["artifact"] = ctx.files.write_json(layout::kAdversarial, review);
  run.verdict = review["verdict"];
  json concerns = json::array();
  // Each concern is the issue text plus its chapter when known, as in "The timeline slips (chapter
  // 4)".
  for (const auto& finding : review["findings"])
    concerns.push_back(reply_text(finding, {"issue"}) +
                       (finding.contains("chapter")
                            ? fmt::format(" (chapter {})", finding["chapter"].dump())
                            : ""));
  run.result["gate"] = {{"verdict", run.verdict}, {"chapter_failures", concerns}};
  // Only BROKEN fails the phase; FLAWED is reported through the gate alone. The review is already
  // on disk by now, so the finalize gate can read this verdict if the author goes on regardless.
  if (run.verdict == "BROKEN") {
    run.outcome.outcome = Outcome::Failed;
    run.outcome.failure = fmt::format(
        "The adversarial read found the book BROKEN: {} The run waits for you: re-target a phase "
        "to fix it, or Run Next Phase to finalize it as it is.",
        excerpt(review["summary"].get<std::string>(), 600));
    run.warnings.push_back(run.outcome.failure);
  }
  return run;
}

}  // namespace

// A null runner means the key belongs to neither of these two phases.
PhaseRunner book_phase_runner(std::string_view key) {
  if (key == "assemble") return run_assemble;
  if (key == "adversarial") return run_adversarial;
  return nullptr;
}

}  // namespace tessaly::pipeline
