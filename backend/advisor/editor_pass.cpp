/*
 * Reviews one text with the model and returns issues tied to exact places in it. The request is
 * validated first, so a bad one costs no model call; then the text is split into parts, each sent
 * with the same system text, scope, goal and reference. Each reply is checked against its own
 * part, and the issues and the tally build up in one result. Numbering, logging and the day's
 * credit come after the last part, so an exception in the loop returns no issues and credits
 * nothing.
 */
#include "advisor/editor_pass.hpp"

#include <fmt/core.h>

#include "advisor/advisor_prompts.hpp"
#include "advisor/passes.hpp"
#include "ai/long_text.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "progress/daily.hpp"

namespace tessaly::advisor {
namespace {

namespace fs = std::filesystem;

using ai::fill;

// Reviews ask for judgement, but the answer must be well-formed JSON with exact quotes.
constexpr double kPassTemperature = 0.3;
// This limit is only told to the model through the prompt; checked_issues() enforces a higher one
// of its own, 100.
constexpr int kMaxIssuesPerPart = 25;
// A pass is one review of a chapter or a passage; a text needing more requests than this is a
// manuscript, and would cost the author far more than they meant to spend.
constexpr size_t kMaxParts = 32;

// Every key needs a template under "subcategories/", so a key added to a pass's table needs one
// too.
std::string subcategory_lines(const std::vector<std::string>& chosen) {
  std::string lines;
  for (const auto& key : chosen)
    lines += "- " + core::trimmed(advisor_prompt("subcategories/" + key)) + "\n";
  return lines;
}

/// The reference material for the prompt, ending in a blank line; "" when there is none.
std::string reference_block(const Pass& pass, const std::vector<ai::ContextChip>& chips) {
  std::string block;
  // The context pass gets a template of its own even without chips; the other passes then get an
  // empty block.
  if (pass.key == "context")
    block = chips.empty() ? std::string(advisor_prompt("reference_context_empty"))
                          : fill(advisor_prompt("reference_context"),
                                 {{"chips", ai::render_context_chips(chips)}});
  else if (!chips.empty())
    block = ai::render_context_chips(chips);
  // Trimmed before the test below, so a block of nothing but white space counts as none and adds
  // no gap to the prompt.
  block = core::trimmed(block);
  return block.empty() ? block : block + "\n\n";
}

/// The chapter file the pass is credited to, when the request names one that exists.
std::optional<fs::path> credited_chapter(const PassRequest& request) {
  if (!request.root || !request.chapter_filename) return std::nullopt;
  fs::path file = core::confine_in(*request.root, "manuscript", *request.chapter_filename);
  // With an error code the check does not throw: a path that cannot be examined counts as no
  // chapter, and the pass runs without credit.
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return file;
}

void log_tally(const Pass& pass, size_t parts, const IssueTally& tally) {
  core::log_info(
      "advisor: {} pass in {} part(s): {} issue(s) received, {} found as quoted, {} repaired, "
      "{} cut with an ellipsis, {} dropped (quote not found or ambiguous {}, unusable {}, "
      "repeated {})",
      pass.key, parts, tally.received, tally.exact, tally.repaired, tally.elided,
      tally.unmatched + tally.malformed + tally.duplicates, tally.unmatched, tally.malformed,
      tally.duplicates);
}

}  // namespace

PassResult run_editor_pass(ai::AiService& ai, const PassRequest& request) {
  const Pass* pass = find_pass(request.pass);
  if (!pass)
    throw core::bad_request(
        fmt::format("There is no Smart Advisor pass called '{}'. The passes are readability, "
                    "structure and context.",
                    request.pass));
  // Keys the pass does not have are gone after this, so a request naming only such keys is refused
  // like an empty one.
  const std::vector<std::string> chosen = chosen_subcategories(*pass, request.subcategories);
  if (chosen.empty())
    throw core::bad_request("Pick at least one subcategory before running this pass.");
  if (core::trim_view(request.text).empty())
    throw core::bad_request(request.is_selection
                                ? "The selection holds no text to review."
                                : "The chapter has no text yet, so there is nothing to review.");
  const std::optional<fs::path> chapter = credited_chapter(request);

  const auto parts = ai::split_for_reading(request.text, ai.options().reading_part_chars);
  // Refused before the first request is sent. With parts of 10,000 characters, say, the message
  // would name 32 * 10,000 = 320,000.
  if (parts.size() > kMaxParts)
    throw core::bad_request(fmt::format(
        "This text is too long for one pass (at most about {} characters). Select a part of it "
        "and run the pass on the selection.",
        kMaxParts * ai.options().reading_part_chars));
  const AdvisorCall call =
      start_call(ai, request.spend, "system", request.root, request.model, request.content_mode);
  const std::string scope =
      core::trimmed(advisor_prompt(request.is_selection ? "scope_selection" : "scope_chapter"));
  const std::string subcategories = subcategory_lines(chosen);
  const std::string reference = reference_block(*pass, request.chips);

  PassResult result;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Of three parts, the first is announced as part 1 of 3; a text that fits in one part gets no
    // note.
    const std::string part_note =
        parts.size() == 1 ? ""
                          : fill(advisor_prompt("part_note"), {{"part", std::to_string(i + 1)},
                                                               {"parts", std::to_string(parts.size())}});
    const std::string user = fill(advisor_prompt("pass_user"),
                                  {{"scope", scope},
                                   {"goal", std::string(pass->review_goal)},
                                   {"subcategories", subcategories},
                                   {"reference", reference},
                                   {"max_issues", std::to_string(kMaxIssuesPerPart)},
                                   {"part_note", part_note},
                                   {"text", std::string(parts[i])}});
    ai::AiJsonReply reply = ai.send_for_json(
        call.target, {{"system", call.system}, {"user", user}}, request.cancelled, kPassTemperature);
    result.usage.add(reply.usage);
    // An empty list is a valid answer, meaning nothing was found; only a reply without a usable
    // list fails the pass.
    const auto list = issue_list(reply.value);
    if (!list)
      throw core::bad_gateway(fmt::format(
          "The model '{}' did not answer with a list of issues. Run the pass again, or choose "
          "another model in Settings.",
          call.target.model.model_id));
    // The subtraction holds only while the parts are views into request.text; a copied part would
    // give a meaningless distance. The bytes before the part are then counted in UTF-16 units, so
    // the 5 bytes of "é—" count as 2.
    const size_t offset = core::utf16_length(
        std::string_view(request.text).substr(0, parts[i].data() - request.text.data()));
    // Quotes are looked up in this part alone, so a sentence that also stands in another part is
    // not ambiguous for that reason.
    auto found = checked_issues(*list, parts[i], offset, *pass, chosen, result.tally);
    result.issues.insert(result.issues.end(), std::make_move_iterator(found.begin()),
                         std::make_move_iterator(found.end()));
  }
  // Done once over all parts, so the ids run on: if part one leaves 4 issues, those of part two
  // start at 5.
  number_issues(result.issues, *pass, result.tally);
  log_tally(*pass, parts.size(), result.tally);

  // `chapter` is set only when root and chapter_filename both hold values, which the dereferences
  // below rely on. A pass that found no issues is credited too.
  if (chapter)
    progress::credit_task(ai.settings(), *request.root,
                          "manuscript/" + *request.chapter_filename,
                          is_full_set(*pass, chosen) ? progress::kAdvisorFullSetTask
                                                     : progress::kAdvisorDefaultTask);
  return result;
}

}  // namespace tessaly::advisor
