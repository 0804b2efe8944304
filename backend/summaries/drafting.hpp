#pragma once
// Drafting chapter and scene summaries: continuity briefs (causality and changes of state, not
// prose). Texts longer than one request's budget are read in parts whose notes are merged
// (ai/long_text.hpp), so no part of a chapter is ever cut off.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ai/ai_service.hpp"

namespace tessaly::summaries {

namespace fs = std::filesystem;

struct SummaryRequest {
  fs::path root;                 // the project
  std::string chapter_filename;  // inside manuscript/
  std::string content_mode = "general";
  std::optional<std::string> model;
  std::function<bool()> cancelled;
  ai::SpendTag spend;
};

/// Drafts the chapter's summary from the stored chapter and stores it. Returns what was stored.
ai::AiReply generate_chapter_summary(ai::AiService& ai, const SummaryRequest& request);

struct SceneSummaryDraft {
  std::string title;
  std::string content;
  ai::AiUsage usage;
};

/// Drafts a scene's summary from `scene_text`; stores nothing. `scene_title` is a hint.
SceneSummaryDraft generate_scene_summary(ai::AiService& ai, const SummaryRequest& request,
                                         std::string_view scene_text,
                                         const std::optional<std::string>& scene_title);

/// A summary prompt template by name ("chapter_system"); a missing one is a build fault.
std::string_view summary_prompt(std::string_view name);

}  // namespace tessaly::summaries
