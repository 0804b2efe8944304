// The phases that run for each chapter and call a model: the architect's plan, the prose draft
// and the editorial evaluation. (The critics have their own file.)
#include <algorithm>

#include <fmt/core.h>

#include "ai/prompt.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "pipeline/author_content.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/phase_model.hpp"
#include "pipeline/phases.hpp"
#include "pipeline/reply_fields.hpp"
#include "pipeline/reviews.hpp"
#include "pipeline/run_material.hpp"
#include "pipeline/story_profiles.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;

// Shared by two prompts: the end of the chapter before this one, and the text so far that each
// later part of a long chapter is given to continue from. Changing it changes both.
constexpr size_t kPreviousEndingChars = 2'500;
/// A chapter longer than this is written in parts, each a call whose answer fits a model's
/// output limit.
constexpr int kWordsPerPart = 2'500;
/// Tokens asked for per word written, with room for the model's own overhead.
constexpr int kTokensPerWord = 2;
constexpr int kAnswerSlackTokens = 400;

/// Everything a per-unit phase knows about its chapter.
struct ChapterWork {
  RunMaterial material;
  // Null when the outline has no entry for the chapter. The pointer is looked up in this struct's
  // own material, so a copied ChapterWork would still hold the pointer of the one it was copied
  // from.
  const ChapterOutline* outline = nullptr;
  // Empty when the chapter has no plan to read; the architect then plans without an earlier
  // version, and the writer and the editor fall back on the outline entry.
  std::optional<json> plan;
  std::string title;
  int target_words = kDefaultChapterWords;
};

ChapterWork chapter_work(const PhaseContext& ctx) {
  // The empty title and the zero are placeholders that the lines below replace. Both need the plan
  // and the outline entry, so the entry is looked up first.
  ChapterWork work{read_material(ctx.files), nullptr, read_plan(ctx.files, ctx.unit), "", 0};
  work.outline = find_chapter(work.material.outline, ctx.unit);
  work.title = chapter_title(work.plan, work.outline, ctx.unit);
  work.target_words = target_words(work.plan, work.outline);
  return work;
}

// The plan wins over the outline entry. With neither, the prompt still gets a sentence instead of
// a gap, so the writer and the editor can run for a chapter the architect never planned.
std::string plan_or_outline(const ChapterWork& work) {
  if (work.plan) return plan_text(*work.plan);
  if (work.outline) return chapter_outline_text(*work.outline);
  return "(The chapter has no plan.)";
}

/// What the reviewers said about the chapter's last version: the critics' findings and the
/// verify gate's reasons. "" when it has not been reviewed.
std::string review_feedback(const Artifacts& files, int unit) {
  std::string out = findings_text(read_reviews(files, unit), false);
  // A gate file without a verdict counts as not passed, because the default is an empty string.
  // Entries of chapter_failures that are not strings are skipped.
  if (auto gate = files.read_json(layout::verify(unit));
      gate && gate->value("verdict", "") != "PASS") {
    for (const auto& reason : reply_list(*gate, {"chapter_failures"}))
      if (reason.is_string()) out += "\n- [verify gate] " + reason.get<std::string>();
  }
  // Takes off the line feed that leads the text when the gate's reasons are all there is. Callers
  // test the result with empty(), so it must not hold stray blanks.
  return trimmed(out);
}

// Counts the chapters of the outline, not the units of the run: a run over two chapters of a
// twenty-chapter outline still tells the model 20.
std::string chapter_count(const ChapterWork& work) {
  return std::to_string(work.material.outline.size());
}

// A blank file is treated like a missing one. Throwing here stops the editorial phase before it
// spends a model call or writes anything.
std::string require_draft(const PhaseContext& ctx) {
  auto draft = ctx.files.read(layout::draft(ctx.unit));
  if (!draft || core::trim_view(*draft).empty()) {
    throw core::conflict(fmt::format(
        "Chapter {} has no draft yet. Re-target the run at the writer for it.", ctx.unit));
  }
  return *draft;
}

PhaseRun run_architect(PhaseContext& ctx) {
  PhaseRun run;
  ChapterWork work = chapter_work(ctx);
  json plan;
  // The author's text replaces the model call. A JSON object found in it becomes the plan as it
  // is; any other text is kept whole under "plan".
  if (ctx.override_text) {
    auto object = json_object_in(*ctx.override_text);
    plan = object ? *object : json{{"plan", trimmed(*ctx.override_text)}};
    plan["source"] = "author";
  } else {
    PhaseModel model(ctx, "architect", pipeline_prompt("architect_system"));
    std::string previous;
    if (work.plan)
      previous = "\nThe chapter's previous plan (revise it):\n<<<PREVIOUS\n" +
                 plan_text(*work.plan) + "\nPREVIOUS>>>\n";
    // Without an earlier plan or a review, both strings stay empty, so their slots in the prompt
    // vanish together with their headings and markers.
    std::string feedback = review_feedback(ctx.files, ctx.unit);
    if (!feedback.empty())
      feedback =
          "\nWhat the reviewers found in the chapter's last draft (plan so the next draft "
          "avoids it):\n<<<FEEDBACK\n" +
          feedback + "\nFEEDBACK>>>\n";
    plan = model.ask_json(
        ai::fill(pipeline_prompt("architect_user"),
                 {{"chapter", std::to_string(ctx.unit)},
                  {"chapter_count", chapter_count(work)},
                  {"chapter_title", work.title},
                  {"chapter_outline",
                   work.outline ? chapter_outline_text(*work.outline) : "(not in the outline)"},
                  {"outline", outline_text(work.material.outline)},
                  {"concept", work.material.concept_text},
                  {"format_rules", work.material.format_rules},
                  {"previous_plan", previous},
                  {"feedback", feedback},
                  {"target_words", std::to_string(work.target_words)}}));
    // A reply that is valid JSON but not an object, such as a bare list, is wrapped, because
    // setting members by name on it below would throw.
    if (!plan.is_object()) plan = json{{"plan", plan}};
    plan["source"] = "model";
    run.model_used = model.model_id();
  }
  // Set last, so these values replace whatever the model or the author put under the same names.
  // Title and length are worked out from the new plan; the ones in work came from the previous
  // plan.
  plan["chapter"] = ctx.unit;
  plan["title"] = chapter_title(plan, work.outline, ctx.unit);
  plan["target_words"] = target_words(plan, work.outline);
  run.result["artifact"] = ctx.files.write_json(layout::plan(ctx.unit), plan);
  return run;
}

// Neighbours go by position in the outline, not by number: with chapters 1, 2 and 4 listed,
// chapter 4 gets chapter 2 as the previous one. The first and the last entry simply lack one side.
std::string neighbours_text(const ChapterWork& work, int unit) {
  std::string out;
  const Outline& outline = work.material.outline;
  for (size_t i = 0; i < outline.size(); ++i) {
    if (outline[i].number != unit) continue;
    if (i > 0) out += "Previous chapter: " + chapter_outline_text(outline[i - 1]) + "\n\n";
    out += "This chapter: " + chapter_outline_text(outline[i]) + "\n";
    if (i + 1 < outline.size()) out += "\nNext chapter: " + chapter_outline_text(outline[i + 1]);
  }
  return out.empty() ? "(The outline does not list this chapter.)" : trimmed(out);
}

std::string previous_ending(const PhaseContext& ctx) {
  const auto& units = ctx.state.units;
  // Starts at 1 because the first unit has none before it. The order is that of the run's own unit
  // list, not of the outline.
  for (size_t i = 1; i < units.size(); ++i) {
    if (units[i] != ctx.unit) continue;
    // Reads the chapter file that run_editorial writes, not the draft. Until the previous unit has
    // one, the writer's prompt goes without an ending.
    auto text = ctx.files.read(layout::chapter(units[i - 1]));
    if (!text || core::trim_view(*text).empty()) return "";
    return ai::fill(pipeline_prompt("writer_previous_ending"),
                    {{"text", excerpt(trimmed(chapter_body(*text)), kPreviousEndingChars, true)}});
  }
  return "";
}

/// The chapter's earlier version with what the reviewers said about it, when there is one to
/// revise: after a review, or for every chapter of a revision run.
std::string revision_block(const PhaseContext& ctx) {
  std::string feedback = review_feedback(ctx.files, ctx.unit);
  if (feedback.empty() && ctx.state.mode != "revise") return "";
  auto earlier = ctx.files.read(layout::chapter(ctx.unit));
  // The edited chapter is the version to revise; the draft stands in when no edited one exists, as
  // when a reviewed chapter has not yet reached the editor.
  if (!earlier) earlier = ctx.files.read(layout::draft(ctx.unit));
  if (!earlier || core::trim_view(*earlier).empty()) return "";
  // Reached in revise mode alone, since any other run without feedback has already returned above.
  if (feedback.empty())
    feedback = "(The reviewers found nothing to fix; make the prose better where you can.)";
  return ai::fill(pipeline_prompt("writer_revision"),
                  {{"draft", trimmed(chapter_body(*earlier))}, {"findings", feedback}});
}

/// The instruction for one part of a chapter written in parts.
std::string part_block(int part, int parts, int part_words, const std::string& so_far) {
  std::string where(pipeline_prompt("writer_part_first"));
  // The first part has nothing to continue, so its wording is used as it stands. With three parts,
  // part 2 gets the text so far and an empty "ending", and part 3 is also told to end the chapter.
  if (part > 1) {
    where = ai::fill(pipeline_prompt("writer_part_next"),
                     {{"ending", part == parts ? "End the chapter in this part." : ""},
                      {"so_far", excerpt(so_far, kPreviousEndingChars, true)}});
  }
  return "\n\n" + trimmed(ai::fill(pipeline_prompt("writer_part"),
                                   {{"part", std::to_string(part)},
                                    {"parts", std::to_string(parts)},
                                    {"part_words", std::to_string(part_words)},
                                    {"where", trimmed(where)}}));
}

/// The chapter from the model: one call for a chapter of ordinary length, else one call per part,
/// each continuing the text so far. Every answer is bounded to what its part needs.
std::string written_by_model(PhaseContext& ctx, const std::string& request, int target_words,
                             std::string& model_used) {
  PhaseModel model(ctx, "writer", pipeline_prompt("writer_system"));
  model_used = model.model_id();
  // Both divisions round up. For 6,000 words, 8,499 / 2,500 gives 3 parts and 6,002 / 3 gives
  // 2,000 words each; 2,500 words still fit in one. The floor of 1 keeps a target of zero from
  // dividing by zero on the next line.
  const int parts = std::max(1, (target_words + kWordsPerPart - 1) / kWordsPerPart);
  const int part_words = (target_words + parts - 1) / parts;
  // The limit is set once and holds for each part's call: 2,000 words give 2,000 * 2 + 400 = 4,400
  // tokens.
  model.limit_answer(part_words * kTokensPerWord + kAnswerSlackTokens);
  // A single call gets the request without any part instruction. The reply goes back unshaped,
  // because run_writer passes it through chapter_markdown anyway.
  if (parts == 1) return model.ask_text(request);
  std::string prose;
  for (int part = 1; part <= parts; ++part) {
    std::string piece = model.ask_text(request + part_block(part, parts, part_words, prose));
    // Appended after the call, so part_block has seen the earlier parts and not this one. A blank
    // line separates the parts, with none before the first.
    prose += (prose.empty() ? "" : "\n\n") + trimmed(chapter_body(piece));
  }
  return prose;
}

PhaseRun run_writer(PhaseContext& ctx) {
  PhaseRun run;
  ChapterWork work = chapter_work(ctx);
  std::string prose;
  if (ctx.override_text) {
    // No model is asked, so model_used stays as PhaseRun set it up. The text still goes through
    // chapter_markdown below, which gives the author's draft the same form as a model's.
    prose = *ctx.override_text;
  } else {
    const std::string profiles = story_profiles_context(ctx.files.root());
    prose = written_by_model(
        ctx,
        ai::fill(pipeline_prompt("writer_user"),
                 {{"chapter", std::to_string(ctx.unit)},
                  {"chapter_count", chapter_count(work)},
                  {"chapter_title", work.title},
                  {"target_words", std::to_string(work.target_words)},
                  {"plan", plan_or_outline(work)},
                  {"voice_spec", work.material.voice_spec},
                  {"format_rules", work.material.format_rules},
                  {"concept", work.material.concept_text},
                  {"neighbours", neighbours_text(work, ctx.unit)},
                  {"previous_ending", previous_ending(ctx)},
                  {"profiles", profiles.empty() ? ""
                                                : ai::fill(pipeline_prompt("writer_profiles"),
                                                           {{"profiles", profiles}})},
                  {"revision", revision_block(ctx)}}),
        work.target_words, run.model_used);
  }
  const std::string chapter = chapter_markdown(work.title, prose);
  run.result["artifact"] = ctx.files.write(layout::draft(ctx.unit), chapter);
  // Counts the body taken back out of the finished chapter, the same measure run_editorial uses,
  // so the two phases' counts can be compared.
  run.result["word_count"] = count_words(chapter_body(chapter));
  return run;
}

// Model replies vary, so each field is accepted under two names and list entries that are not
// objects are dropped.
json resolutions_from(const json& answer) {
  json out = json::array();
  for (const auto& item : reply_list(answer, {"resolutions"})) {
    if (!item.is_object()) continue;
    std::string action = reply_text(item, {"action", "status"});
    // "Fixed" and "FIXED" both become "fixed". The cast to unsigned char is needed because tolower
    // is undefined for negative values, which the bytes of non-ASCII text can be.
    for (char& c : action) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.push_back({{"finding", reply_text(item, {"finding", "id"})},
                   {"action", action},
                   {"note", reply_text(item, {"note", "reason"})}});
  }
  return out;
}

PhaseRun run_editorial(PhaseContext& ctx) {
  PhaseRun run;
  ChapterWork work = chapter_work(ctx);
  // Required even when the author supplies the edited chapter, so this phase cannot run ahead of
  // the writer.
  const std::string draft = require_draft(ctx);
  const auto reviews = read_reviews(ctx.files, ctx.unit);
  std::string edited;
  json record;
  if (ctx.override_text) {
    edited = chapter_markdown(work.title, *ctx.override_text);
    // Each blocking finding is answered in the author's name, so the record shows how it was
    // settled. Findings that do not block get no entry.
    json resolutions = json::array();
    for (const auto& review : reviews)
      for (const auto& f : review.findings)
        if (f.blocking())
          resolutions.push_back(
              {{"finding", f.id}, {"action", "author"}, {"note", "The author's own edit stands."}});
    record = {{"source", "author"},
              {"assessment", "The author supplied the edited chapter."},
              {"resolutions", resolutions},
              {"revised", true}};
  } else {
    PhaseModel model(ctx, "editorial", pipeline_prompt("editorial_system"));
    const std::string findings = findings_text(reviews, false);
    json answer = model.ask_json(
        ai::fill(pipeline_prompt("editorial_user"),
                 {{"chapter", std::to_string(ctx.unit)},
                  {"chapter_title", work.title},
                  {"plan", plan_or_outline(work)},
                  {"voice_spec", work.material.voice_spec},
                  {"findings", findings.empty() ? "(The critics found nothing.)" : findings},
                  {"chapter_text", trimmed(chapter_body(draft))}}));
    const std::string revised = reply_text(answer, {"revised_chapter", "chapter", "revised_text"});
    // Without a revised text the draft itself becomes the chapter, unchanged, and the record says
    // "revised": false. Later readers of the chapter file therefore find one either way.
    edited = revised.empty() ? draft : chapter_markdown(work.title, revised);
    record = {{"source", "model"},
              {"assessment", reply_text(answer, {"assessment", "summary"})},
              {"resolutions", resolutions_from(answer)},
              {"revised", !revised.empty()}};
    run.model_used = model.model_id();
  }
  const size_t words = count_words(chapter_body(edited));
  record["chapter"] = ctx.unit;
  record["word_count"] = words;
  // The braces are evaluated from left to right, so the chapter is written before its record. If
  // writing the chapter throws, no record claims an edit that was not saved.
  run.result["artifacts"] =
      json::array({ctx.files.write(layout::chapter(ctx.unit), edited),
                   ctx.files.write_json(layout::editorial(ctx.unit), record)});
  run.result["word_count"] = words;
  return run;
}

}  // namespace

// A key not matched here goes on to the critics' lookup, so that function also decides what
// happens to an unknown one.
PhaseRunner unit_phase_runner(std::string_view key) {
  if (key == "architect") return run_architect;
  if (key == "writer") return run_writer;
  if (key == "editorial") return run_editorial;
  return critics_phase_runner(key);
}

}  // namespace tessaly::pipeline
