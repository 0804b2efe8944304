#pragma once
// The advisor's prompt templates and what every advisor request shares: the model it runs on and
// the system text with the story it belongs to.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ai/ai_service.hpp"

namespace tessaly::advisor {

/// An advisor template by name ("pass_user", "subcategories/grammar"); a missing one is a build
/// fault.
std::string_view advisor_prompt(std::string_view name);

/// Where an advisor request runs: the model chosen and checked, and the system message.
struct AdvisorCall {
  ai::AiTarget target;
  std::string system;
};

/// The model is the request's, else the project's default, else the global default; the story
/// comes from the project's settings when a project is named. `system_template` names the
/// feature's instructions.
AdvisorCall start_call(ai::AiService& ai, ai::SpendTag spend, std::string_view system_template,
                       const std::optional<std::filesystem::path>& root,
                       const std::optional<std::string>& model, const std::string& content_mode);

}  // namespace tessaly::advisor
