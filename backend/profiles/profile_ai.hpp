#pragma once
// The profile AI tools: a section's summary, the whole profile's summary (a character's with the
// relationship profiles that mention them folded in), an audit of trait importance levels, a
// shorter version of a wordy trait, and how the AI will use one trait.
//
// Hidden traits never reach a provider: every text that carries profile material passes the one
// hidden-trait filter before a prompt is built, and hidden traits are answered locally.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_service.hpp"
#include "profiles/profile_types.hpp"

namespace tessaly::profiles {

namespace fs = std::filesystem;

/// What every tool needs: the project (for its model, content mode and story; optional), the
/// profile's name and type, and the caller's hang-up as cancellation.
struct ToolRequest {
  std::optional<fs::path> project_root;
  std::optional<std::string> content_mode;
  std::optional<std::string> model;
  std::function<bool()> cancelled;
  ai::SpendTag spend;
  std::string profile_name;
  const ProfileType* type = nullptr;
};

struct ToolReply {
  std::string text;
  ai::AiUsage usage;
};

ToolReply generate_section_summary(ai::AiService& ai, const ToolRequest& request,
                                   const std::string& section_heading,
                                   const std::string& section_content);

struct FullSummaryReply {
  std::string summary;
  std::vector<std::string> relationship_sources_used;
  ai::AiUsage usage;
};

FullSummaryReply generate_full_summary(ai::AiService& ai, const ToolRequest& request,
                                       const std::string& profile_content);

struct AuditTrait {
  std::string trait;
  std::string description;
  std::string importance;
  std::string section_heading;
};

struct AuditFlag {
  std::string trait;
  std::string current_importance;
  std::string suggested_importance;
  std::string reason;
};

struct AuditReply {
  std::vector<AuditFlag> flags;
  ai::AiUsage usage;
};

AuditReply audit_importance(ai::AiService& ai, const ToolRequest& request,
                            const std::vector<AuditTrait>& traits);

struct TraitRequest {
  std::string section_heading;
  std::string trait;
  std::string description;
  std::string importance;
};

/// 400 for a hidden trait: it is never sent anywhere.
ToolReply trim_trait(ai::AiService& ai, const ToolRequest& request, const TraitRequest& trait,
                     long long word_count);

/// A hidden trait is answered here, without asking any provider.
ToolReply usage_preview(ai::AiService& ai, const ToolRequest& request, const TraitRequest& trait);

}  // namespace tessaly::profiles
