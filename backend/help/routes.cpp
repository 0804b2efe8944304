/*
 * Checks the JSON body of a help question, passes it to answer_help and writes the result as JSON.
 * The handler parses the request before answer_help starts, so input that fails a check throws
 * before any model is asked.
 */
#include "help/routes.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/text.hpp"
#include "help/help_service.hpp"

namespace tessaly::help {
namespace {

// A question is a line typed into a small chat box; anything longer is not one.
constexpr size_t kQuestionLimit = 8000;

/// Characters, not bytes: a UTF-8 continuation byte does not start one.
size_t character_count(std::string_view text) {
  // Counts the bytes that start a character: "é" is C3 A9 in UTF-8, A9 is a continuation byte, so
  // the result is 1.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::vector<HelpMessage> parse_history(const core::json& body) {
  std::vector<HelpMessage> history;
  const auto entries = core::optional_object_list(body, "history");
  if (!entries) return history;
  for (const auto& entry : *entries) {
    std::string role = core::require_string(entry, "role");
    if (role != "user" && role != "assistant")
      throw core::unprocessable("Each entry of 'history' needs the role user or assistant.");
    history.push_back({std::move(role), core::require_string(entry, "content")});
  }
  // The cut comes after the loop, so a bad role is refused even in an old entry that the window
  // would drop.
  return history_window(std::move(history));
}

HelpRequest parse_request(const core::ApiRequest& req) {
  HelpRequest out;
  out.question = core::trimmed(core::require_string(req.body(), "message"));
  if (out.question.empty()) throw core::bad_request("Type a question first.");
  // Measured after trimming, so surrounding blanks do not count towards the limit.
  if (character_count(out.question) > kQuestionLimit)
    throw core::bad_request(
        fmt::format("The question is too long (at most {} characters).", kQuestionLimit));
  out.history = parse_history(req.body());
  // Holds `req` by reference, so the HelpRequest must not outlive it; the handler below finishes
  // with both in one call.
  out.cancelled = [&req] { return req.caller_gone(); };
  out.spend = ai::spend_for(req, "help");
  return out;
}

}  // namespace

void register_routes(core::HttpApi& api, ai::AiService& ai) {
  // The handler keeps a reference to `ai`, which must therefore live as long as the routes can be
  // called.
  api.post("/api/help/chat", [&ai](const core::ApiRequest& req) {
    const HelpAnswer answer = answer_help(ai, builtin_guide(), parse_request(req));
    return core::json{{"reply", answer.reply},
                      {"source", answer.from_ai ? "ai" : "guide"},
                      {"sections", answer.sections},
                      {"usage", answer.usage.to_json()}};
  });
}

}  // namespace tessaly::help
