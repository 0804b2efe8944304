#include "pipeline/run_estimate.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "ai/estimate.hpp"
#include "core/error.hpp"
#include "pipeline/artifacts.hpp"
#include "pipeline/outline.hpp"
#include "pipeline/phase_catalog.hpp"
#include "pipeline/phase_model.hpp"
#include "pipeline/run_store.hpp"
#include "projects/project_meta.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::pipeline {
// A named namespace: the pipeline compiles in unity batches, where the phases' own constants of
// the same names would collide with these.
namespace run_estimate_detail {

using ai::PlannedCalls;
using nlohmann::json;

// The sizes below follow what each phase sends: its templates, the book's material (concept,
// format rules, outline: their real sizes once the bible has written them), the chapter it works
// on, and the reply it asks for.
constexpr long long kCharsPerWord = 6;  // a word and the space after it
constexpr long long kCharsPerToken = 4;
constexpr long long kOutlineCharsPerChapter = 240;  // a title and a one-line summary
constexpr long long kMaterialChars = 2'000;         // concept and format rules before they exist
constexpr long long kVoiceSpecChars = 1'000;
constexpr long long kPlanChars = 1'600;
constexpr long long kFindingsChars = 2'000;
constexpr long long kPreviousEndingChars = 2'500;
constexpr long long kOutlineReplyTokensPerChapter = 60;
constexpr long long kShortReplyTokens = 400;
constexpr long long kWordsPerPart = 2'500;           // the writer writes longer chapters in parts
constexpr long long kManuscriptPartChars = 120'000;  // the adversarial reader's part

struct BookShape {
  std::vector<long long> words;  // each remaining chapter's target
  long long before_first = 0;    // the target of the chapter before the first of them
  long long book_words = 0;      // every chapter's target
  int chapters = 0;
  bool from_outline = false;
  long long material = 0;  // characters of concept, format rules and outline each phase sends
  long long voice = kVoiceSpecChars;
};

long long prose_tokens(long long words) { return words * kCharsPerWord / kCharsPerToken; }

/// The size of a file the run has written, or `otherwise` before it exists.
long long size_or(const Artifacts& files, std::string_view inner, long long otherwise) {
  auto text = files.read(inner);
  return text ? static_cast<long long>(text->size()) : otherwise;
}

std::vector<PlannedCalls> book_plan(std::string_view phase, const BookShape& book) {
  const long long material = book.material;
  const long long outline_reply = kShortReplyTokens + book.chapters * kOutlineReplyTokensPerChapter;
  if (phase == "bible") return {{1, kMaterialChars, outline_reply}};
  if (phase == "voice") return {{1, material, 800}, {1, material + 3'200, 600}};
  if (phase == "editorial_lock") return {{1, material, outline_reply}};
  if (phase == "adversarial") {
    const long long chars = book.book_words * kCharsPerWord;
    const long long parts =
        std::max(1LL, (chars + kManuscriptPartChars - 1) / kManuscriptPartChars);
    return {{parts, chars / parts + kMaterialChars, 800}};
  }
  return {};
}

/// `previous_words`: the chapter before it (0 for the first), whose ending the writer is sent.
std::vector<PlannedCalls> chapter_plan(std::string_view phase, const BookShape& book,
                                       long long words, long long previous_words) {
  const long long material = book.material;
  const long long chapter_chars = words * kCharsPerWord;
  if (phase == "architect") return {{1, material, kShortReplyTokens}};
  if (phase == "writer") {
    const long long parts = std::max(1LL, (words + kWordsPerPart - 1) / kWordsPerPart);
    const long long ending = std::min(kPreviousEndingChars, previous_words * kCharsPerWord);
    return {{parts, material + kPlanChars + book.voice + ending, prose_tokens(words) / parts}};
  }
  if (phase == "critics")
    return {{static_cast<long long>(critic_types().size()), chapter_chars + kPlanChars,
             kShortReplyTokens}};
  // The editor may hand back the whole chapter revised: the estimate counts that it does.
  if (phase == "editorial")
    return {{1, chapter_chars + kPlanChars + book.voice + kFindingsChars, prose_tokens(words)}};
  return {};
}

BookShape shape_of(const fs::path& root, const RunState& state, bool remaining) {
  BookShape book;
  const Artifacts files(root);
  const Outline outline = load_outline(files);
  std::vector<long long> all;
  for (const auto& chapter : outline) all.push_back(chapter.target_words);
  book.from_outline = !all.empty();
  if (all.empty()) all.assign(kAssumedChapters, kDefaultChapterWords);
  book.chapters = static_cast<int>(all.size());
  for (long long words : all) book.book_words += words;
  book.material = size_or(files, layout::kConcept, kMaterialChars / 2) +
                  size_or(files, layout::kFormatRules, kMaterialChars / 2) +
                  size_or(files, layout::kOutline, book.chapters * kOutlineCharsPerChapter);
  book.voice = size_or(files, layout::kVoiceSpec, kVoiceSpecChars);
  const size_t first = remaining ? std::min(state.current_unit_index, all.size()) : 0;
  book.words.assign(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
  if (first > 0) book.before_first = all[first - 1];
  return book;
}

json phase_estimate(ai::AiService& ai, const PhaseInfo& phase,
                    const std::vector<PlannedCalls>& plan, const std::optional<std::string>& routed,
                    const std::optional<std::string>& project_default) {
  json out;
  try {
    out = ai::estimate_cost(ai, routed, plan, project_default);
  } catch (const core::ApiError&) {
    // No model is set up for this phase: the run would stop there, so the price is unknown.
    long long calls = 0;
    for (const auto& part : plan) calls += part.count;
    out = {{"model", nullptr},       {"calls", calls},      {"prompt_tokens", 0},
           {"completion_tokens", 0}, {"cost_usd", nullptr}, {"local", false}};
  }
  out["phase"] = phase.key;
  out["label"] = phase.label;
  return out;
}

}  // namespace run_estimate_detail

json estimate_run(ai::AiService& ai, const fs::path& root) {
  using namespace run_estimate_detail;
  const RunState state = load_run(root);
  const bool remaining = state.active && state.status == kRunning;
  const int from = remaining ? std::max(0, phase_position(state.current_phase)) : 0;
  const BookShape book = shape_of(root, state, remaining);
  const settings::AppSettings settings = ai.settings().load();
  const auto project_default = projects::read_meta(root).default_model;

  json phases = json::array();
  json total = {{"calls", 0}, {"prompt_tokens", 0}, {"completion_tokens", 0}, {"cost_usd", 0.0}};
  const auto catalog = phase_catalog();
  for (size_t i = 0; i < catalog.size(); ++i) {
    const PhaseInfo& phase = catalog[i];
    const bool ahead = static_cast<int>(i) >= from;
    if (phase.default_role == ModelRole::None) continue;
    std::vector<PlannedCalls> plan;
    if (phase.scope == Scope::PerUnit) {
      // The chapter under way has passed its phases before the current one; later chapters
      // run them all.
      for (size_t unit = ahead ? 0 : 1; unit < book.words.size(); ++unit) {
        const long long previous = unit > 0 ? book.words[unit - 1] : book.before_first;
        for (const auto& part : chapter_plan(phase.key, book, book.words[unit], previous))
          plan.push_back(part);
      }
    } else if (ahead) {
      plan = book_plan(phase.key, book);
    }
    if (plan.empty()) continue;
    json estimate =
        phase_estimate(ai, phase, plan, routed_model(settings, phase.key), project_default);
    for (const char* key : {"calls", "prompt_tokens", "completion_tokens"})
      total[key] = total[key].get<long long>() + estimate[key].get<long long>();
    if (estimate["cost_usd"].is_null() || total["cost_usd"].is_null())
      total["cost_usd"] = nullptr;
    else
      total["cost_usd"] = total["cost_usd"].get<double>() + estimate["cost_usd"].get<double>();
    phases.push_back(std::move(estimate));
  }
  const std::string chapters =
      book.from_outline
          ? fmt::format("the outline's {} chapters and their word targets", book.chapters)
          : fmt::format("{} chapters of {} words until the bible writes the outline",
                        kAssumedChapters, kDefaultChapterWords);
  return {{"phases", std::move(phases)},
          {"total", std::move(total)},
          {"chapters", book.chapters},
          {"words", book.book_words},
          {"from_outline", book.from_outline},
          {"assumption",
           fmt::format("{}; each phase run once, the editor rewriting each chapter, a token "
                       "for every {} characters",
                       chapters, kCharsPerToken)}};
}

}  // namespace tessaly::pipeline
