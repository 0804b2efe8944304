#pragma once
// The Writing Companion's chat about the author's text. A turn may bring the whole open chapter,
// a selected passage and attached chips; within a conversation (`conversation_id`) each of them
// is sent once and then kept here, so every later turn's prompt still holds them.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_service.hpp"
#include "companion/conversation_memory.hpp"

namespace tessaly::companion {

namespace fs = std::filesystem;

struct EditorChatRequest {
  std::optional<fs::path> project_root;
  std::string content_mode = "general";
  std::optional<std::string> model;
  /// The text sent with this turn: the whole chapter (`is_full_chapter`), a selection, or "".
  std::string text_content;
  bool is_full_chapter = false;
  /// The whole conversation, user and assistant messages, ending with the author's question.
  std::vector<ai::ChatMessage> messages;
  /// The chips sent with this turn (those the conversation has not had yet).
  std::vector<ai::ContextChip> chips;
  /// Names the conversation whose earlier chapter, chips and selections this turn builds on.
  std::optional<std::string> conversation_id;
  /// The interface sends everything it has again after a `resend_context` answer.
  bool context_resent = false;
  std::function<bool()> cancelled;
  ai::SpendTag spend;
};

struct EditorChatReply {
  /// True when the conversation's memory was dropped: the interface asks again with the chapter
  /// and every attached chip (and `context_resent`); nothing was sent to a provider.
  bool resend_context = false;
  std::string reply;
  std::string model_used;
  ai::AiUsage usage;
};

EditorChatReply answer_editor_chat(ai::AiService& ai, ConversationMemory& memory,
                                   const EditorChatRequest& request);

/// What a conversation holds after this turn: the chapter replaced when a whole one came, the
/// selection kept with the question it came with, the chips added.
void apply_turn(Conversation& conversation, const EditorChatRequest& request);

/// The messages a provider receives: the system text with the chips and the chapter, then the
/// conversation with each selected passage placed before the question it came with.
std::vector<ai::ChatMessage> provider_messages(const std::string& instructions,
                                               const Conversation& conversation,
                                               const std::vector<ai::ChatMessage>& messages);

/// A companion prompt template by name ("system"); a missing one is a build fault.
std::string_view companion_prompt(std::string_view name);

}  // namespace tessaly::companion
