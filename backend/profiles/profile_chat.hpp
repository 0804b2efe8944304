#pragma once
// The profile builder chat: a conversation about the profile open in the editor, in one of four
// modes. The profile text comes from the interface (unsaved edits included) and passes the one
// hidden-trait filter before any prompt is built; the author's messages go as written.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai_service.hpp"
#include "profiles/profile_ai.hpp"

namespace tessaly::profiles {

struct ProfileChatRequest {
  /// The profile's name and type, the project, model, content mode and cancellation.
  ToolRequest tool;
  /// The profile context text of the open profile.
  std::string profile_content;
  std::vector<ai::ChatMessage> messages;
  /// chat, refine, extract_traits or check_consistency.
  std::string behavior_mode;
  /// The headings of the type's template sections, in order.
  std::vector<std::string> section_labels;
};

/// A trait "Extract Traits" found, placed in one of the character's trait sections.
struct ExtractedTrait {
  std::string section_key;
  std::string section_heading;
  std::string trait;
  std::string description;
  std::string importance;
};

struct ProfileChatReply {
  std::string reply;
  std::string model_used;
  std::vector<ExtractedTrait> traits;
  ai::AiUsage usage;
};

/// 400 naming the four modes for anything else.
void check_behavior_mode(std::string_view mode);

ProfileChatReply profile_chat(ai::AiService& ai, const ProfileChatRequest& request);

/// Reads a model's extraction answer: each trait placed in the character trait section its
/// "section" names (by heading or key, any letter case), its importance one of the levels
/// (`background` when the model named none it knows). Traits without a name or a known section
/// are left out.
std::vector<ExtractedTrait> read_extracted_traits(const nlohmann::json& answer);

/// The answer as the author reads it: the traits under their section headings, then the note.
std::string extraction_text(const nlohmann::json& answer,
                            const std::vector<ExtractedTrait>& traits);

nlohmann::json to_json(const ExtractedTrait& trait);

}  // namespace tessaly::profiles
