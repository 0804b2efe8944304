/*
 * Answers one chat turn by folding what it brought into the remembered conversation and rebuilding
 * the whole prompt from the result. answer_editor_chat looks the conversation up, lets apply_turn
 * merge the new text and chips, prepares the model, stores the merged state and sends what
 * provider_messages lays out. Selections are tied to questions by number, so apply_turn and
 * provider_messages have to count user messages the same way.
 */
#include "companion/editor_chat.hpp"

#include <algorithm>

#include "ai/prompt.hpp"
#include "companion/prompt_texts.hpp"
#include "core/text.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::companion {
namespace {

using core::trimmed;

bool has_text(std::string_view text) { return !core::trim_view(text).empty(); }

size_t user_turns(const std::vector<ai::ChatMessage>& messages) {
  return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                           [](const auto& m) { return m.role == "user"; }));
}

/// A turn after an answer builds on what the conversation was given before.
bool builds_on_earlier_turns(const std::vector<ai::ChatMessage>& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [](const auto& m) { return m.role == "assistant"; });
}

}  // namespace

std::string_view companion_prompt(std::string_view name) {
  return ai::find_template(embedded::kTexts, name);
}

void apply_turn(Conversation& conversation, const EditorChatRequest& request) {
  if (has_text(request.text_content)) {
    // The request ends with the question being asked, so the number of user messages is that
    // question's own number: after user, assistant, user the selection is kept under 2. Sending
    // the same turn again overwrites that entry.
    if (request.is_full_chapter)
      conversation.chapter = request.text_content;
    else
      conversation.selections[user_turns(request.messages)] = request.text_content;
  }
  for (const auto& chip : request.chips) conversation.establish(chip);
}

std::vector<ai::ChatMessage> provider_messages(const std::string& instructions,
                                               const Conversation& conversation,
                                               const std::vector<ai::ChatMessage>& messages) {
  std::string system = instructions;
  const std::string chips = ai::render_context_chips(conversation.chips);
  if (!chips.empty()) system += "\n\n" + trimmed(chips);
  if (conversation.chapter)
    system += "\n\n" + trimmed(ai::fill(companion_prompt("chapter"),
                                        {{"chapter_text", *conversation.chapter}}));

  std::vector<ai::ChatMessage> out{{"system", std::move(system)}};
  size_t turn = 0;
  for (const auto& message : messages) {
    if (message.role != "user") {
      out.push_back(message);
      continue;
    }
    // The number advances for every user message, with or without a selection, so a passage kept
    // under 2 wraps the second question even when the first had none.
    auto selection = conversation.selections.find(++turn);
    if (selection == conversation.selections.end()) {
      out.push_back(message);
    } else {
      out.push_back({"user", trimmed(ai::fill(companion_prompt("selection"),
                                              {{"selection", selection->second},
                                               {"question", message.content}}))});
    }
  }
  return out;
}

EditorChatReply answer_editor_chat(ai::AiService& ai, ConversationMemory& memory,
                                   const EditorChatRequest& request) {
  Conversation conversation;
  // A resent turn starts from an empty conversation, so what it brings replaces whatever the
  // memory still holds.
  if (request.conversation_id && !request.context_resent) {
    auto known = memory.find(*request.conversation_id);
    // An unknown id on a first question simply starts afresh; once an assistant message exists,
    // earlier context is gone and has to be asked for.
    if (known)
      conversation = std::move(*known);
    else if (builds_on_earlier_turns(request.messages))
      return EditorChatReply{.resend_context = true, .reply = {}, .model_used = {}, .usage = {}};
  }
  apply_turn(conversation, request);

  std::optional<std::string> project_model;
  ai::StoryContext story;
  if (request.project_root) {
    const projects::ProjectMeta meta = projects::read_meta(*request.project_root);
    project_model = meta.default_model;
    story = projects::story_context(meta);
  }
  // Runs before the store below, so if it throws, the remembered conversation keeps its earlier
  // content.
  const ai::AiTarget target = ai.prepare(request.spend, request.model, project_model, request.content_mode);
  // Kept before the call: a failed turn is sent again whole, and replaces what it left here.
  if (request.conversation_id) memory.store(*request.conversation_id, conversation);

  ai::AiReply answer = ai.send(
      target,
      provider_messages(ai::system_prompt(companion_prompt("system"), request.content_mode, story),
                        conversation, request.messages),
      request.cancelled);
  return {.resend_context = false,
          .reply = trimmed(answer.content),
          .model_used = target.model.model_id,
          .usage = answer.usage};
}

}  // namespace tessaly::companion
