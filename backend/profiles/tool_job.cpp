/*
 * Runs one AI task for a profile: the constructor settles mode, story and target once, and each
 * question after that reuses them. Every call passes through converse or converse_json, which put
 * the system text in front, send the messages and add the reply's usage to the job's total. The
 * job keeps no conversation, so a caller that wants a chat with memory must pass the earlier turns
 * again.
 */
#include "profiles/tool_job.hpp"

#include <stdexcept>

#include <fmt/core.h>

#include "ai/prompt.hpp"
#include "ai/structured_reply.hpp"
#include "core/text.hpp"
#include "profiles/prompt_texts.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::profiles {

using core::trimmed;

std::string_view profile_prompt(std::string_view name) {
  for (const auto& text : embedded::kTexts)
    if (text.name == name) return text.text;
  throw std::logic_error(fmt::format("no profile prompt '{}'", name));
}

std::string cleaned_reply(std::string_view reply) {
  std::string text = trimmed(ai::strip_outer_fence(reply));
  for (auto [open, close] : {std::pair<std::string_view, std::string_view>{"\"", "\""},
                             {"\xE2\x80\x9C", "\xE2\x80\x9D"}}) {
    // The first closing mark after the opening one must also be the last characters. So "Yes"
    // loses its quotes, while "Yes" or "No" keeps them, since its first closing mark stands in the
    // middle. The size test keeps a lone quotation mark from matching as both ends.
    if (text.size() >= open.size() + close.size() && text.starts_with(open) &&
        text.ends_with(close) && text.find(close, open.size()) == text.size() - close.size())
      return trimmed(
          std::string_view(text).substr(open.size(), text.size() - open.size() - close.size()));
  }
  return text;
}

// Keeps references to the service and to the request's cancelled function, so both must outlive
// the job. The content mode comes from the request first, then from the project's default, and is
// "general" without either.
ToolJob::ToolJob(ai::AiService& ai, const ToolRequest& request, const std::string& instructions)
    : ai_(ai), cancelled_(request.cancelled) {
  ai::StoryContext story;
  std::optional<std::string> project_model;
  std::string mode = request.content_mode.value_or("general");
  if (request.project_root) {
    const projects::ProjectMeta meta = projects::read_meta(*request.project_root);
    story = projects::story_context(meta);
    project_model = meta.default_model;
    if (!request.content_mode) mode = meta.content_mode_default;
  }
  target_ = ai.prepare(request.spend, request.model, project_model, mode);
  system_ = ai::system_prompt(instructions, mode, story);
}

std::vector<ai::ChatMessage> ToolJob::with_system(
    const std::vector<ai::ChatMessage>& conversation) const {
  std::vector<ai::ChatMessage> messages{{"system", system_}};
  messages.insert(messages.end(), conversation.begin(), conversation.end());
  return messages;
}

std::string ToolJob::ask(const std::string& user) {
  return cleaned_reply(converse({{"user", user}}));
}

nlohmann::json ToolJob::ask_json(const std::string& user) {
  return converse_json({{"user", user}});
}

std::string ToolJob::converse(const std::vector<ai::ChatMessage>& conversation) {
  ai::AiReply reply = ai_.send(target_, with_system(conversation), cancelled_);
  // Added only once send has returned, so a call that throws leaves the total as it was.
  usage_.add(reply.usage);
  return reply.content;
}

nlohmann::json ToolJob::converse_json(const std::vector<ai::ChatMessage>& conversation) {
  ai::AiJsonReply reply = ai_.send_for_json(target_, with_system(conversation), cancelled_);
  usage_.add(reply.usage);
  return reply.value;
}

}  // namespace tessaly::profiles
