// The critics phase: five independent reviews of a chapter's draft, each through one lens, each a
// structured verdict whose findings are located in the prose.
#include <fmt/core.h>

#include "ai/prompt.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/phase_model.hpp"
#include "pipeline/phases.hpp"
#include "pipeline/reviews.hpp"
#include "pipeline/run_material.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;

/// The material a critic compares the chapter with, as a labelled block.
std::string reference_for(std::string_view critic, const RunMaterial& material, int unit) {
  // The format rules are the default, so a critic type without a branch below is compared with
  // them.
  std::string label = "The format rules";
  std::string text = material.format_rules;
  if (critic == "voice") {
    label = "The locked voice spec";
    text = material.voice_spec;
  } else if (critic == "continuity") {
    label = "The concept and the outline";
    text = material.concept_text + "\n\nOutline:\n" + outline_text(material.outline);
    // The chapter's own entry is repeated after the full outline. It is left out when the outline
    // has no entry for this unit.
    if (auto chapter = find_chapter(material.outline, unit))
      text += "\n\nThis chapter in the outline:\n" + chapter_outline_text(*chapter);
  }
  return ai::fill(pipeline_prompt("critic_reference"), {{"label", label}, {"text", text}});
}

// Asks the critics one after another, each with its own system prompt and without the others'
// answers. Nothing is written here: if one call throws, the reviews already received are lost with
// it and no partial set reaches the disk.
std::vector<CriticReview> reviews_by_models(PhaseContext& ctx, std::string_view draft,
                                            std::string& model_used) {
  const RunMaterial material = read_material(ctx.files);
  const auto plan = read_plan(ctx.files, ctx.unit);
  const ChapterOutline* outline = find_chapter(material.outline, ctx.unit);
  const std::string title = chapter_title(plan, outline, ctx.unit);
  // The chapter's plan comes first, then its outline entry, then a fixed phrase, so the prompt
  // slot is never blank for want of a plan.
  const std::string plan_block = plan      ? plan_text(*plan)
                                 : outline ? chapter_outline_text(*outline)
                                           : "(no plan)";
  const std::string body = trimmed(chapter_body(draft));
  std::vector<CriticReview> reviews;
  for (auto critic : critic_types()) {
    const std::string focus(pipeline_prompt(fmt::format("critics/{}", critic)));
    PhaseModel model(ctx, "critics",
                     ai::fill(pipeline_prompt("critic_system"), {{"focus", trimmed(focus)}}));
    json answer = model.ask_json(ai::fill(pipeline_prompt("critic_user"),
                                          {{"chapter", std::to_string(ctx.unit)},
                                           {"chapter_title", title},
                                           {"plan", plan_block},
                                           {"reference", reference_for(critic, material, ctx.unit)},
                                           {"chapter_text", body}}));
    // The model reads only the trimmed body, but the review is built against the full draft, so
    // quotes are matched with the stored text and not with the shortened copy.
    reviews.push_back(review_from_reply(critic, answer, draft));
    // Overwritten on each round, so the phase reports the model of the last critic.
    model_used = model.model_id();
  }
  return reviews;
}

// Stores the author's text once, then makes a passing review for each critic type, because the
// verify gate looks up a review for each. They carry no findings, so none of them can block the
// chapter.
std::vector<CriticReview> reviews_by_author(const PhaseContext& ctx, std::string& artifact) {
  artifact = ctx.files.write(layout::author_review(ctx.unit),
                             "# The author's review\n\n" + trimmed(*ctx.override_text) + "\n");
  std::vector<CriticReview> reviews;
  for (auto critic : critic_types()) {
    CriticReview review;
    review.critic_type = std::string(critic);
    review.verdict = "PASS";
    review.usable = true;
    review.source = "author";
    review.summary = "The author's own review stands in for this critic (author_review.md).";
    reviews.push_back(std::move(review));
  }
  return reviews;
}

PhaseRun run_critics(PhaseContext& ctx) {
  PhaseRun run;
  auto draft = ctx.files.read(layout::draft(ctx.unit));
  // Checked before either branch, so a missing or blank draft costs no model call and an author's
  // review can't be filed for a chapter without one.
  if (!draft || core::trim_view(*draft).empty()) {
    throw core::conflict(fmt::format(
        "Chapter {} has no draft for the critics to read. Re-target the run at the writer for it.",
        ctx.unit));
  }
  json artifacts = json::array();
  std::vector<CriticReview> reviews;
  if (ctx.override_text) {
    std::string artifact;
    reviews = reviews_by_author(ctx, artifact);
    artifacts.push_back(artifact);
  } else {
    reviews = reviews_by_models(ctx, *draft, run.model_used);
  }
  json summaries = json::array();
  for (const auto& review : reviews) {
    json record = review.to_json();
    record["chapter"] = ctx.unit;
    // One file per critic, under the paths the finalize gate later requires. The file takes the
    // full review with its chapter number, while the phase result carries only the short form.
    artifacts.push_back(
        ctx.files.write_json(layout::critic_review(ctx.unit, review.critic_type), record));
    summaries.push_back(review.summary_json());
  }
  run.result["artifacts"] = std::move(artifacts);
  run.result["critics"] = std::move(summaries);
  return run;
}

}  // namespace

PhaseRunner critics_phase_runner(std::string_view key) {
  return key == "critics" ? run_critics : nullptr;
}

}  // namespace tessaly::pipeline
