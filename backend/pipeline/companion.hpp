#pragma once
// The pipeline companion: a chat about the run that sees its state, which artifacts exist, and
// what the author is looking at, and may propose a new creative brief.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai_service.hpp"

namespace tessaly::pipeline {

struct CompanionRequest {
  std::filesystem::path root;
  std::vector<ai::ChatMessage> messages;  // the conversation, the author's new message last
  std::optional<std::string> model_id;
  std::optional<std::string> context_artifact;  // project-relative, inside pipeline/
  std::optional<int> context_chapter;
  std::function<bool()> cancelled;
  ai::SpendTag spend;
};

/// Reads `messages` from a request body: a non-empty list of {role: user|assistant, content}
/// ending with the author's message. 422 for wrong types, 400 for a list that cannot be sent.
std::vector<ai::ChatMessage> parse_companion_messages(const nlohmann::json& body);

/// {reply, model_used, suggested_instructions}
nlohmann::json companion_reply(ai::AiService& ai, const CompanionRequest& request);

}  // namespace tessaly::pipeline
