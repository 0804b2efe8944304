/*
 * Exposes the chat over HTTP: the handler turns the JSON body into an EditorChatRequest, runs the
 * turn synchronously and shapes the answer as JSON. Field checks throw while parsing, so a refused
 * request never reaches the conversation memory.
 */
#include "companion/routes.hpp"

#include <fmt/core.h>

#include "companion/editor_chat.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::companion {
namespace {

using core::ApiRequest;
using nlohmann::json;

constexpr size_t kConversationIdLimit = 128;

std::optional<std::string> parse_conversation_id(const json& body) {
  auto id = core::nullable_string(body, "conversation_id");
  // No id is accepted and gives a chat without memory; an empty one is refused, since it would
  // otherwise become a key like any other.
  if (id && (id->empty() || id->size() > kConversationIdLimit))
    throw core::bad_request(fmt::format("A conversation id is between 1 and {} characters long.",
                                        kConversationIdLimit));
  return id;
}

EditorChatRequest parse_request(const ApiRequest& req) {
  const json& body = req.body();
  EditorChatRequest out;
  core::optional_string(body, "category");  // always "chat"; read so a mistyped one is refused
  out.text_content = core::optional_string(body, "text_content").value_or("");
  out.is_full_chapter = core::optional_bool(body, "is_full_chapter").value_or(false);
  out.messages = ai::parse_conversation(body);
  out.chips = ai::parse_context_chips(body);
  out.model = core::nullable_string(body, "model_id");
  // An empty model id counts as no choice.
  if (out.model && out.model->empty()) out.model.reset();
  out.content_mode = core::nullable_string(body, "content_mode").value_or("general");
  if (auto folder = core::nullable_string(body, "project_path"))
    out.project_root = projects::require_project(*folder);
  out.conversation_id = parse_conversation_id(body);
  out.context_resent = core::optional_bool(body, "context_resent").value_or(false);
  // Holds the request by reference, so it may only be called while the handler is still running.
  out.cancelled = [&req] { return req.caller_gone(); };
  // Reads project_root, so it has to come after the project is resolved.
  out.spend = ai::spend_for(req, "companion", out.project_root.value_or(fs::path()));
  return out;
}

}  // namespace

void register_routes(core::HttpApi& api, ai::AiService& ai, ConversationMemory& memory) {
  // The service and the memory are captured by reference and must outlive the registered route.
  api.post("/api/ai/editor-chat", [&ai, &memory](const ApiRequest& req) {
    const EditorChatReply answer = answer_editor_chat(ai, memory, parse_request(req));
    if (answer.resend_context) return json{{"resend_context", true}};
    return json{{"reply", answer.reply},
                {"model_used", answer.model_used},
                {"usage", answer.usage.to_json()}};
  });
}

}  // namespace tessaly::companion
