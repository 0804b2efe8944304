/*
 * Turns a help request into a reply. The windowed history and the question become weighted terms,
 * the terms choose guide sections, and those same sections feed both the model's prompt and the
 * quoted fallback. answer_help tries the model in two stages, prepare and then send, and a
 * core::ApiError in either one leads to offline_answer. The section titles are filled in before
 * the model is tried, so both kinds of answer carry them.
 */
#include "help/help_service.hpp"

#include <fmt/core.h>

#include "ai/prompt.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "help/help_prompt_texts.hpp"
#include "help/offline_answer.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::help {
namespace {

// One earlier message sent to the model is cut to this length; the window holds ten.
constexpr size_t kHistoryMessageLimit = 4000;
// Answers about the application keep close to the guide's words.
constexpr double kTemperature = 0.2;

// An unknown name throws std::logic_error, which the ApiError handlers in answer_help do not
// catch, so it reaches the caller instead of turning into a quoted answer.
std::string_view help_prompt(std::string_view name) {
  for (const auto& text : prompts::kTexts)
    if (text.name == name) return text.text;
  throw std::logic_error(fmt::format("no help prompt '{}'", name));
}

// The indices must come from the same guide: at() throws std::out_of_range for one past its end.
std::string rendered_sections(const GuideIndex& guide, const std::vector<size_t>& sections) {
  std::string out;
  for (size_t index : sections) {
    const auto& section = guide.sections().at(index);
    out += fmt::format("=== {} ===\n{}\n\n", section.title(), section.text);
  }
  // With no section chosen the prompt says so in words, so the model does not face an unexplained
  // gap.
  if (out.empty()) out = "(No section of the guide matches this question.)\n";
  return core::trimmed(out);
}

std::vector<std::string> titles(const GuideIndex& guide, const std::vector<size_t>& sections) {
  std::vector<std::string> out;
  for (size_t index : sections) out.push_back(guide.sections().at(index).title());
  return out;
}

}  // namespace

std::vector<ai::ChatMessage> help_messages(const GuideIndex& guide,
                                           const std::vector<size_t>& sections,
                                           const HelpRequest& request) {
  std::vector<ai::ChatMessage> messages;
  messages.push_back({"system", ai::fill(help_prompt("system"),
                                         {{"sections", rendered_sections(guide, sections)}})});
  // The window is applied here too because `request.history` may be longer; on a list already cut
  // it changes nothing.
  for (const auto& message : history_window(request.history))
    messages.push_back({message.role, shortened(message.content, kHistoryMessageLimit)});
  messages.push_back({"user", request.question});
  return messages;
}

HelpAnswer answer_help(ai::AiService& ai, const GuideIndex& guide, const HelpRequest& request) {
  const auto history = history_window(request.history);
  const auto sections =
      choose_sections(guide, help_query(request.question, history), kSectionsForModel);
  HelpAnswer answer;
  answer.sections = titles(guide, sections);

  ai::AiTarget target;
  try {
    target = ai.prepare(request.spend, std::nullopt, std::nullopt, "general");
  } catch (const core::ApiError& error) {
    // Settings are read again only to pick the note: a blank default model gives the empty reason,
    // which makes unconfigured_note explain how to choose one. Otherwise the error's own detail is
    // shown.
    const bool no_default = core::trim_view(ai.settings().load().default_model).empty();
    answer.reply =
        offline_answer(guide, sections, unconfigured_note(no_default ? "" : error.detail()));
    return answer;
  }
  try {
    ai::AiReply reply =
        ai.send(target, help_messages(guide, sections, request), request.cancelled, kTemperature);
    answer.reply = std::move(reply.content);
    answer.usage = reply.usage;
    answer.from_ai = true;
  } catch (const core::ApiError& error) {
    // The log gets only the status; the detail goes to the user in the note.
    core::log_info("help: the model gave no answer ({}); quoting the guide", error.status());
    answer.reply = offline_answer(guide, sections, provider_failed_note(error.detail()));
  }
  return answer;
}

}  // namespace tessaly::help
