#pragma once
// Revising an issue's suggested replacement in a direction the author picks (a modifier).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_service.hpp"
#include "ai/prompt.hpp"

namespace tessaly::advisor {

struct RevisionRequest {
  std::string quote;               // the passage in the chapter
  std::string current_suggestion;  // the replacement so far; the quote itself when empty
  std::string modifier;            // "rewrite", "expand", "add sensory detail"…
  std::vector<ai::ContextChip> chips;
  std::optional<std::string> model;
  std::string content_mode = "general";
  std::optional<std::filesystem::path> root;
  std::function<bool()> cancelled;
  ai::SpendTag spend;
};

struct Revision {
  std::string suggestion;  // "" when the model gave none
  ai::AiUsage usage;
};

/// Asks for a new replacement. 400 for an unknown modifier, an empty or overlong passage.
Revision revise_suggestion(ai::AiService& ai, const RevisionRequest& request);

}  // namespace tessaly::advisor
