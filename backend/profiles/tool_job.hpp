#pragma once
// What every profile AI request shares: its prompt texts, the model chosen for the project and
// checked, the system text with the story, and the usage summed over its calls.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai_service.hpp"
#include "profiles/profile_ai.hpp"

namespace tessaly::profiles {

/// A profile prompt template by name ("audit/system"); a missing one is a build fault.
std::string_view profile_prompt(std::string_view name);

/// The reply without a fence or quotation marks around all of it.
std::string cleaned_reply(std::string_view reply);

/// One tool run or chat turn.
class ToolJob {
 public:
  ToolJob(ai::AiService& ai, const ToolRequest& request, const std::string& instructions);

  /// One question after the system text; the cleaned answer.
  std::string ask(const std::string& user);
  nlohmann::json ask_json(const std::string& user);
  /// A whole conversation after the system text; the answer as given.
  std::string converse(const std::vector<ai::ChatMessage>& conversation);
  nlohmann::json converse_json(const std::vector<ai::ChatMessage>& conversation);

  const ai::AiTarget& target() const { return target_; }
  const ai::AiUsage& usage() const { return usage_; }

 private:
  std::vector<ai::ChatMessage> with_system(const std::vector<ai::ChatMessage>& conversation) const;

  ai::AiService& ai_;
  const std::function<bool()>& cancelled_;
  ai::AiTarget target_;
  std::string system_;
  ai::AiUsage usage_;
};

}  // namespace tessaly::profiles
