#pragma once
// The one place prompts are built: templates (prompts/<feature>/<name>.txt, embedded at build
// time), the system text with content-mode rules and story context, and attached context chips.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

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

/// The template "feature/name" (e.g. "summaries/chapter_system"). Throws std::logic_error when
/// there is none: a missing template is a build fault, not bad input.
std::string_view prompt_template(std::string_view name);

/// Replaces each {{key}} with its value in one pass; values are never expanded again, so text
/// from the author cannot inject placeholders. An unknown key is a logic_error.
std::string fill(std::string_view text, const std::map<std::string, std::string>& values);

/// The system message: the feature's own instructions, the content mode's rules and the story.
std::string system_prompt(std::string_view feature_instructions, const std::string& content_mode,
                          const StoryContext& story);

/// Reads `context_chips` from a request body (absent or null: none; 422 when mistyped).
std::vector<ContextChip> parse_context_chips(const json& body);

/// The chips as labelled blocks, hidden traits removed from profile chips; "" when there are
/// none.
std::string render_context_chips(const std::vector<ContextChip>& chips);

}  // namespace tessaly::ai
