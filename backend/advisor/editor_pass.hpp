#pragma once
// A Smart Advisor pass: the chapter (or the author's selection) reviewed for the chosen
// subcategories of one pass, long texts in parts, and the issues of all parts checked against the
// text and numbered. A pass that succeeds credits the author's day.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "advisor/issues.hpp"
#include "ai/ai_service.hpp"
#include "ai/prompt.hpp"

namespace tessaly::advisor {

struct PassRequest {
  std::string pass;  // "readability", "structure" or "context"
  std::vector<std::string> subcategories;
  std::string text;
  bool is_selection = false;
  std::vector<ai::ContextChip> chips;
  std::optional<std::string> model;
  std::string content_mode = "general";
  std::optional<std::filesystem::path> root;    // the project, when one is named
  std::optional<std::string> chapter_filename;  // checked to lie in the project's manuscript/
  std::function<bool()> cancelled;
  ai::SpendTag spend;
};

struct PassResult {
  std::vector<AdvisorIssue> issues;
  IssueTally tally;
  ai::AiUsage usage;
};

/// Runs the pass. 400 for an unknown pass, no chosen subcategory or no text; 502 when a reply
/// holds no list of issues.
PassResult run_editor_pass(ai::AiService& ai, const PassRequest& request);

}  // namespace tessaly::advisor
