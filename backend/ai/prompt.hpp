#pragma once
// The building blocks of prompts: templates (plain text files embedded at build time), the system
// text with content-mode rules and story context, and attached context chips.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/provider_client.hpp"

namespace tessaly::ai {

using nlohmann::json;

/// What the story is, as the project settings describe it. Empty members are left out.
struct StoryContext {
  std::string title;
  std::string story_type;
  std::string genre;
  std::string tone;
  std::string description;
};

/// A piece of reference material attached to a request (`context_chips`).
struct ContextChip {
  std::string type;
  std::string name;
  std::string content;
};

/// The template `name` in a table of texts embedded at build time (cmake/EmbedTexts.cmake; each
/// feature embeds its own prompts). Throws std::logic_error when there is none: a missing
/// template is a build fault, not bad input.
template <typename Table>
std::string_view find_template(const Table& texts, std::string_view name) {
  for (const auto& text : texts)
    if (text.name == name) return text.text;
  throw std::logic_error("no prompt template '" + std::string(name) + "'");
}

/// A template of the provider layer itself ("common/json_repair").
std::string_view prompt_template(std::string_view name);

/// Replaces each {{key}} with its value in one pass; values are never expanded again, so text
/// from the author cannot inject placeholders. An unknown key is a logic_error.
std::string fill(std::string_view text, const std::map<std::string, std::string>& values);

/// The system message: the feature's own instructions, the content mode's rules and the story.
std::string system_prompt(std::string_view feature_instructions, const std::string& content_mode,
                          const StoryContext& story);

/// The same with `role` in place of the assistant's own role (the pipeline's writer or a critic).
std::string system_prompt(std::string_view role, std::string_view feature_instructions,
                          const std::string& content_mode, const StoryContext& story);

/// Reads a chat's `messages` from a request body: user and assistant messages ending with the
/// author's question. 422 for a missing or mistyped member or another role, 400 when the last
/// message is not a question with text.
std::vector<ChatMessage> parse_conversation(const json& body);

/// Reads `context_chips` from a request body (absent or null: none; 422 when mistyped).
std::vector<ContextChip> parse_context_chips(const json& body);

/// The chips as labelled blocks, hidden traits removed from profile chips; "" when there are
/// none.
std::string render_context_chips(const std::vector<ContextChip>& chips);

}  // namespace tessaly::ai
