// The phases that run once for the book: the bible, the voice selection and the editorial lock.
#include <fmt/core.h>

#include "ai/prompt.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "documents/chapters.hpp"
#include "pipeline/author_content.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/phase_model.hpp"
#include "pipeline/phases.hpp"
#include "pipeline/reply_fields.hpp"
#include "pipeline/run_material.hpp"
#include "pipeline/story_profiles.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;

// Applied to each source separately, so a long outline note cannot crowd out the style guide or
// the profiles.
constexpr size_t kNoteChars = 12'000;

// An ApiError from the read counts as having no note, so a project without the file still gets its
// bible. Other exceptions pass through.
std::string optional_note(const fs::path& root, std::string_view filename) {
  try {
    return trimmed(documents::read_note(root, filename));
  } catch (const core::ApiError&) {
    return "";
  }
}

/// The author's planning notes, style guide and profiles, for the bible.
std::string project_notes(const PhaseContext& ctx) {
  std::string out;
  // Empty sources add nothing, not even a label, so `out` stays empty exactly when all three are
  // empty and the fallback sentence below applies.
  auto add = [&](std::string_view label, const std::string& text) {
    if (text.empty()) return;
    out += fmt::format("{}:\n<<<NOTES\n{}\nNOTES>>>\n\n", label, excerpt(text, kNoteChars));
  };
  add("The author's outline note", optional_note(ctx.files.root(), "outline.md"));
  add("The author's style guide", optional_note(ctx.files.root(), "style-guide.md"));
  add("The story profiles", story_profiles_context(ctx.files.root()));
  if (out.empty())
    return "The project has no notes yet: work from the creative brief and the story context.";
  return "Build on the author's own material below; keep every fact it establishes.\n\n" +
         trimmed(out);
}

std::string titled(std::string_view heading, std::string_view body) {
  return fmt::format("# {}\n\n{}\n", heading, trimmed(body));
}

core::ApiError unusable(const std::string& model, std::string_view what) {
  return core::bad_gateway(fmt::format(
      "The model '{}' answered without {}. Run the phase again, or choose another model.", model,
      what));
}

// Fills the same three parts from the author's text or from one model answer, then writes them the
// same way, so later phases need not know where a bible came from.
PhaseRun run_bible(PhaseContext& ctx) {
  PhaseRun run;
  BibleParts parts;
  if (ctx.override_text) {
    parts = bible_from_author(*ctx.override_text);
  } else {
    PhaseModel model(ctx, "bible", pipeline_prompt("bible_system"));
    json answer = model.ask_json(
        ai::fill(pipeline_prompt("bible_user"), {{"project_notes", project_notes(ctx)}}));
    // Each list holds the field names accepted for one part of the answer.
    parts = {reply_text(answer, {"concept", "premise"}),
             outline_from_json(reply_list(answer, {"chapters", "outline"})),
             reply_text(answer, {"format_rules", "format"})};
    // Checked before any file is touched, so an answer without chapters leaves the previous bible
    // and lock in place. An empty concept or empty format rules do not stop the phase.
    if (parts.outline.empty()) throw unusable(model.model_id(), "a chapter list");
    run.model_used = model.model_id();
  }
  const Artifacts& files = ctx.files;
  // A new bible outdates the outline the editor locked; the lock runs again after the voice.
  files.remove(layout::kLockedOutline);
  // The outline is written twice: as Markdown, and as the data that the editorial lock reads back
  // and that a revision looks for when it picks its first phase.
  run.result["artifacts"] = json::array({
      files.write(layout::kConcept, titled("Concept", parts.concept_text)),
      files.write(layout::kOutline, outline_markdown(parts.outline, "Outline")),
      files.write_json(layout::kOutlineData, outline_to_json(parts.outline)),
      files.write(layout::kFormatRules, titled("Format rules", parts.format_rules)),
  });
  run.result["chapters"] = parts.outline.size();
  // The run takes its chapters from this outline until the editorial lock hands over its own list.
  run.outcome.units = unit_numbers(parts.outline);
  return run;
}

// Numbers only the candidates that have a sample: if the second of three has none, the headings
// run 1 and 2. With no sample at all it returns "" instead of a bare heading, which the caller
// treats as an unusable answer.
std::string candidates_markdown(const json& candidates) {
  std::string out = "# Voice candidates\n";
  int n = 0;
  for (const auto& candidate : candidates) {
    const std::string sample = reply_text(candidate, {"sample", "passage", "text"});
    if (sample.empty()) continue;
    std::string name = reply_text(candidate, {"name", "label"});
    out += fmt::format("\n## {}. {}\n\n", ++n, name.empty() ? "Candidate" : name);
    if (auto description = reply_text(candidate, {"description"}); !description.empty())
      out += "*" + description + "*\n\n";
    out += sample + "\n";
  }
  return n == 0 ? "" : out;
}

// Asks the model twice, first for candidate voices and then for a verdict on them that contains
// the spec. Each reply is kept as it arrives, so a failure in the second call does not pay for the
// candidates again. The author's own text replaces both calls.
PhaseRun run_voice(PhaseContext& ctx) {
  PhaseRun run;
  VoiceParts parts;
  if (ctx.override_text) {
    parts = voice_from_author(*ctx.override_text);
    if (parts.review.empty()) parts.review = "The author supplied the voice spec.";
  } else {
    const RunMaterial material = read_material(ctx.files);
    PhaseModel model(ctx, "voice", pipeline_prompt("voice_system"));
    const std::string first_chapter = material.outline.empty()
                                          ? "(The outline has no chapters yet.)"
                                          : chapter_outline_text(material.outline.front());
    json drafted = model.ask_json(
        ai::fill(pipeline_prompt("voice_candidates_user"), {{"count", "three"},
                                                            {"concept", material.concept_text},
                                                            {"format_rules", material.format_rules},
                                                            {"first_chapter", first_chapter}}));
    parts.candidates = candidates_markdown(reply_list(drafted, {"candidates", "voices"}));
    // Stops here so that no second call is paid for with nothing to judge.
    if (parts.candidates.empty()) throw unusable(model.model_id(), "candidate voices");
    json judged = model.ask_json(
        ai::fill(pipeline_prompt("voice_review_user"), {{"concept", material.concept_text},
                                                        {"format_rules", material.format_rules},
                                                        {"candidates", parts.candidates}}));
    parts.spec = reply_text(judged, {"voice_spec", "spec"});
    // The spec is the one field the verdict must have; a missing review or chosen name only leaves
    // the review file shorter.
    if (parts.spec.empty()) throw unusable(model.model_id(), "a voice spec");
    parts.review = reply_text(judged, {"review"});
    if (auto chosen = reply_text(judged, {"chosen"}); !chosen.empty())
      parts.review += "\n\nChosen voice: " + chosen;
    run.model_used = model.model_id();
  }
  json artifacts = json::array();
  // Only the author's text can arrive here without candidates, and then no candidates file is
  // written.
  if (!parts.candidates.empty()) {
    // Text built by candidates_markdown already opens with its own heading; adding another would
    // double it. The author's text gets one when it does not start with "# ".
    const std::string text = parts.candidates.starts_with("# ")
                                 ? parts.candidates
                                 : titled("Voice candidates", parts.candidates);
    artifacts.push_back(ctx.files.write(layout::kVoiceCandidates, text));
  }
  artifacts.push_back(ctx.files.write(layout::kVoiceReview, titled("Voice review", parts.review)));
  artifacts.push_back(ctx.files.write(layout::kVoiceSpec, titled("Voice spec", parts.spec)));
  run.result["artifacts"] = std::move(artifacts);
  return run;
}

PhaseRun run_editorial_lock(PhaseContext& ctx) {
  PhaseRun run;
  const RunMaterial material = read_material(ctx.files);
  // Reads the outline the bible drafted, not an earlier lock, so running this phase again starts
  // over from the draft instead of editing an edited outline.
  auto bible = ctx.files.read_json(layout::kOutlineData);
  const Outline drafted = bible ? outline_from_json(reply_list(*bible, {"chapters"})) : Outline{};
  if (drafted.empty())
    throw core::conflict("The bible has no outline yet. Re-run the bible phase first.");
  std::string notes;
  Outline locked;
  if (ctx.override_text) {
    notes = trimmed(*ctx.override_text);
    // The author's notes may contain an outline of their own. If none is found the draft is locked
    // unchanged, and the notes are saved either way.
    locked = outline_in_notes(notes).value_or(drafted);
  } else {
    PhaseModel model(ctx, "editorial_lock", pipeline_prompt("lock_system"));
    json answer = model.ask_json(
        ai::fill(pipeline_prompt("lock_user"), {{"concept", material.concept_text},
                                                {"outline", outline_markdown(drafted, "Outline")},
                                                {"format_rules", material.format_rules},
                                                {"voice_spec", material.voice_spec}}));
    notes = "## Assessment\n\n" + reply_text(answer, {"assessment", "review"});
    std::string changes;
    // Entries that are not strings are passed over; if no line results, the notes say that the
    // outline stands.
    for (const auto& change : reply_list(answer, {"changes"}))
      if (change.is_string()) changes += "- " + trimmed(change.get<std::string>()) + "\n";
    notes += "\n\n## Changes\n\n" +
             (changes.empty() ? "None: the outline stands as drafted.\n" : changes);
    locked = outline_from_json(reply_list(answer, {"chapters", "outline"}));
    // Unlike in the bible phase, an answer without chapters is no error: a usable draft exists, so
    // it is locked as it is.
    if (locked.empty()) locked = drafted;
    run.model_used = model.model_id();
  }
  run.result["artifacts"] = json::array({
      ctx.files.write(layout::kEditorialLock, titled("Editorial lock", notes)),
      ctx.files.write_json(layout::kLockedOutline, outline_to_json(locked)),
  });
  run.result["chapters"] = locked.size();
  // Replaces the chapter list the bible gave the run: if ten drafted chapters are locked as nine,
  // nine numbers are handed on.
  run.outcome.units = unit_numbers(locked);
  return run;
}

}  // namespace

PhaseRunner project_phase_runner(std::string_view key) {
  if (key == "bible") return run_bible;
  if (key == "voice") return run_voice;
  if (key == "editorial_lock") return run_editorial_lock;
  // Null means "not one of these" and lets phase_runner go on to the next family.
  return nullptr;
}

}  // namespace tessaly::pipeline
