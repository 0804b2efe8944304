/*
 * Builds one model request from a marked passage, its current replacement and a modifier, then
 * digs the new passage out of the reply. The modifier and the passage sizes are checked before
 * start_call, so a bad request throws before a model is called. The reply may be JSON or plain
 * text, and suggestion_in reduces both to one string. The caller gets that string with the usage
 * of the single call.
 */
#include "advisor/revision.hpp"

#include <algorithm>
#include <array>

#include <fmt/core.h>

#include "advisor/advisor_prompts.hpp"
#include "advisor/issues.hpp"
#include "ai/structured_reply.hpp"
#include "core/error.hpp"
#include "core/text.hpp"

namespace tessaly::advisor {
namespace {

// Each entry also names a prompt under modifiers/, and the error text in modifier_instruction
// repeats the list by hand, so a new entry needs both.
constexpr std::array<std::string_view, 7> kModifiers = {
    "rewrite", "expand", "shorten", "describe", "rephrase", "add sensory detail", "change tone"};
// A passage marked in a chapter, not a chapter: anything longer is not one.
constexpr size_t kMaxPassageBytes = 40'000;
// Revisions are asked to differ from what the author already has.
constexpr double kRevisionTemperature = 0.8;

std::string modifier_instruction(const std::string& modifier) {
  if (modifier == "default")
    throw core::bad_request("\"Default\" restores the first suggestion; there is nothing to ask.");
  if (std::find(kModifiers.begin(), kModifiers.end(), modifier) == kModifiers.end())
    throw core::bad_request(fmt::format(
        "There is no revision called '{}'. Choose rewrite, expand, shorten, describe, rephrase, "
        "add sensory detail or change tone.",
        modifier));
  std::string name = modifier;
  // Prompt names carry underscores: "add sensory detail" loads "modifiers/add_sensory_detail". The
  // lookup above runs first, so only listed names become part of a prompt path.
  std::replace(name.begin(), name.end(), ' ', '_');
  return core::trimmed(advisor_prompt("modifiers/" + name));
}

bool is_quote_mark(std::string_view text, bool at_start) {
  for (std::string_view mark : {"\"", "\u201C", "\u201D"})
    if (at_start ? text.starts_with(mark) : text.ends_with(mark)) return true;
  return false;
}

/// The new passage in a reply: its JSON "suggestion", else the reply itself without a fence and
/// without quotation marks the model put around it (unless the passage itself opens with one).
std::string suggestion_in(const std::string& reply, std::string_view quote) {
  // JSON that is not an object, such as an array, falls through to the plain-text path.
  if (auto value = ai::extract_json(reply); value && value->is_object())
    return reply_text(*value, {"suggestion", "replacement", "text", "passage"});
  std::string text = core::trimmed(ai::strip_outer_fence(reply));
  if (!is_quote_mark(quote, true) && is_quote_mark(text, true) && is_quote_mark(text, false)) {
    // A straight mark is one byte, a curly one three in UTF-8. “Hi.” is nine bytes, so substr(3,
    // 3) leaves Hi.
    const size_t open = text.starts_with("\"") ? 1 : 3;
    const size_t close = text.ends_with("\"") ? 1 : 3;
    // A reply of one lone mark matches at both ends; without this size test the unsigned
    // subtraction would wrap.
    if (text.size() > open + close) text = core::trimmed(text.substr(open, text.size() - open - close));
  }
  return text;
}

}  // namespace

Revision revise_suggestion(ai::AiService& ai, const RevisionRequest& request) {
  const std::string instruction = modifier_instruction(request.modifier);
  const std::string quote = core::trimmed(request.quote);
  if (quote.empty()) throw core::bad_request("There is no passage to revise.");
  std::string current = core::trimmed(request.current_suggestion);
  // With no replacement yet, the passage itself is what gets revised.
  if (current.empty()) current = quote;
  if (quote.size() > kMaxPassageBytes || current.size() > kMaxPassageBytes)
    throw core::bad_request(fmt::format(
        "The passage is too long to revise here (at most {} characters).", kMaxPassageBytes));

  const AdvisorCall call =
      start_call(ai, request.spend, "revise_system", request.root, request.model, request.content_mode);
  const std::string chips = ai::render_context_chips(request.chips);
  const std::string user =
      ai::fill(advisor_prompt("revise_user"), {{"quote", quote},
                                               {"suggestion", current},
                                               {"instruction", instruction},
                                               {"reference", chips.empty() ? "" : "\n" + chips}});
  ai::AiReply reply = ai.send(call.target, {{"system", call.system}, {"user", user}},
                              request.cancelled, kRevisionTemperature);
  return {suggestion_in(reply.content, quote), reply.usage};
}

}  // namespace tessaly::advisor
