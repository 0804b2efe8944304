#pragma once
// Drafting chapter and scene summaries: continuity briefs (causality and changes of state, not
// prose). Texts longer than one request's budget are read in parts whose notes are merged, so no
// part of a chapter is ever cut off.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_service.hpp"

namespace tessaly::ai {

namespace fs = std::filesystem;

/// Cuts `text` into consecutive pieces of at most `budget` bytes that together are exactly
/// `text`, preferring paragraph, then line, sentence and word boundaries (never inside a UTF-8
/// character).
std::vector<std::string_view> split_for_reading(std::string_view text, size_t budget);

struct SummaryRequest {
  fs::path root;                 // the project
  std::string chapter_filename;  // inside manuscript/
  std::string content_mode = "general";
  std::optional<std::string> model;
  std::function<bool()> cancelled;
};

/// Drafts the chapter's summary from the stored chapter and stores it. Returns what was stored.
AiReply generate_chapter_summary(AiService& ai, const SummaryRequest& request);

struct SceneSummaryDraft {
  std::string title;
  std::string content;
  AiUsage usage;
};

/// Drafts a scene's summary from `scene_text`; stores nothing. `scene_title` is a hint.
SceneSummaryDraft generate_scene_summary(AiService& ai, const SummaryRequest& request,
                                         std::string_view scene_text,
                                         const std::optional<std::string>& scene_title);

}  // namespace tessaly::ai
