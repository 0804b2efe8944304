/*
 * Answers one turn of a chat about the pipeline run. The caller first has the request's
 * conversation checked and shortened, then asks for a reply, which is built from the run state,
 * the list of artifacts and whatever the author has open, all read from disk for that turn. That
 * context becomes the system message ahead of the conversation, and the model's answer is split
 * into the reply and an optional new brief. Neither the conversation nor the suggested brief is
 * saved here, so each request must carry the earlier turns.
 */
#include "pipeline/companion.hpp"

#include <fmt/core.h>

#include "ai/prompt.hpp"
#include "ai/structured_reply.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/text.hpp"
#include "pipeline/artifacts.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/outputs.hpp"
#include "pipeline/phase_catalog.hpp"
#include "pipeline/phase_model.hpp"
#include "pipeline/reply_fields.hpp"
#include "pipeline/run_material.hpp"
#include "pipeline/run_store.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;
using nlohmann::json;

// The first two limits decide how much of the conversation is sent, the other two how much of an
// open text is quoted. The conversation is measured with std::string::size, so it counts bytes: an
// accented letter in UTF-8 takes two.
constexpr size_t kMaxMessages = 60;
constexpr size_t kConversationChars = 200'000;
constexpr size_t kViewedChars = 16'000;
constexpr size_t kChapterChars = 6'000;

// Describes the run as labelled lines for the prompt. An inactive run returns at once, so none of
// its other fields reach the model.
std::string run_summary(const RunState& state) {
  if (!state.active) return "No run is active for this project.";
  std::string out = fmt::format("Status: {}\nCurrent phase: {} ({})\n", state.status,
                                phase_label(state.current_phase), state.current_phase);
  // Units {1, 2, 3} read "1, 2, 3". An empty list of passed units is spelled out as "none yet", so
  // the model doesn't see a label with nothing after it.
  if (!state.units.empty()) {
    std::string units, passed;
    for (int u : state.units) units += (units.empty() ? "" : ", ") + std::to_string(u);
    for (int u : state.passed_units) passed += (passed.empty() ? "" : ", ") + std::to_string(u);
    out += fmt::format(
        "Chapters: {}\nCurrent chapter: {}\nChapters that passed their verify "
        "gate: {}\n",
        units, state.current_unit(), passed.empty() ? "none yet" : passed);
  }
  out += fmt::format("Steps taken: {}\nMode: {}\n", state.steps, state.mode);
  if (state.last_error) out += "Last error: " + *state.last_error + "\n";
  if (!trimmed(state.instructions).empty()) out += "Creative brief:\n" + state.instructions + "\n";
  return trimmed(out);
}

// Gives the counts for each category but paths only for files that exist. With two of five entries
// present, the label is followed by "2 of 5 written" and two path lines.
std::string artifacts_summary(const std::filesystem::path& root) {
  std::string out;
  const json catalogue = output_catalogue(root);
  for (const auto& category : catalogue["categories"]) {
    std::string present;
    for (const auto& entry : category["entries"])
      if (entry["exists"].get<bool>()) present += "\n  - " + entry["path"].get<std::string>();
    out += fmt::format("{}: {} of {} written{}\n", category["label"].get<std::string>(),
                       category["exists_count"].get<size_t>(), category["count"].get<size_t>(),
                       present);
  }
  return trimmed(out);
}

// The open artifact and the open chapter are independent: both blocks appear when both are set,
// and the result is empty when neither is.
std::string viewing_block(const CompanionRequest& request) {
  std::string out;
  const Artifacts files(request.root);
  if (request.context_artifact) {
    // The path comes from the request, so it passes through confine_artifact first, and only the
    // path that returns is read.
    const std::string inner = confine_artifact(request.root, *request.context_artifact);
    auto text = files.read(inner);
    out += ai::fill(pipeline_prompt("companion_viewing"),
                    {{"label", "The artifact the author is viewing, " + *request.context_artifact},
                     {"text", text ? excerpt(*text, kViewedChars) : "(not produced yet)"}});
  }
  if (request.context_chapter) {
    const int unit = *request.context_chapter;
    std::string text;
    if (auto plan = read_plan(files, unit)) text += "Plan:\n" + plan_text(*plan) + "\n\n";
    if (auto gate = files.read_json(layout::verify(unit)))
      text += "Verify gate: " + gate->dump() + "\n\n";
    // The edited chapter wins over the draft. The draft is quoted only while no edited chapter
    // exists, so the model doesn't get two versions of the same prose.
    if (auto chapter = files.read(layout::chapter(unit)))
      text += "Edited chapter:\n" + excerpt(*chapter, kChapterChars);
    else if (auto draft = files.read(layout::draft(unit)))
      text += "Draft:\n" + excerpt(*draft, kChapterChars);
    out += ai::fill(pipeline_prompt("companion_viewing"),
                    {{"label", fmt::format("Chapter {}, the chapter the run is on", unit)},
                     {"text", text.empty() ? "(nothing written for it yet)" : trimmed(text)}});
  }
  return out;
}

}  // namespace

// Checks each message, then the last one, and only then drops old turns. Dropping works from the
// front and keeps at least the newest message, so the checked ending survives it.
std::vector<ai::ChatMessage> parse_companion_messages(const json& body) {
  const auto items = core::require_object_list(body, "messages");
  std::vector<ai::ChatMessage> messages;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string where = fmt::format("messages[{}]", i);
    std::string role = core::require_string(items[i], "role", where);
    // A "system" role is refused because companion_reply puts the system message in front itself.
    if (role != "user" && role != "assistant")
      throw core::bad_request("A message's role must be 'user' or 'assistant'.");
    messages.push_back({role, core::require_string(items[i], "content", where)});
  }
  if (messages.empty() || messages.back().role != "user" ||
      core::trim_view(messages.back().content).empty())
    throw core::bad_request("The conversation must end with your message.");
  // The oldest turns go first when the conversation grows too long for one request.
  size_t chars = 0, keep = 0;
  // Walks from the newest turn back and counts how many fit. With sizes 90'000, 80'000 and 50'000,
  // oldest first, the sum goes 50'000, 130'000, 220'000 and stops with two kept. The test on keep
  // lets a single oversized newest message through, so the request is never empty.
  for (auto m = messages.rbegin(); m != messages.rend() && keep < kMaxMessages; ++m, ++keep) {
    chars += m->content.size();
    if (chars > kConversationChars && keep > 0) break;
  }
  messages.erase(messages.begin(), messages.end() - static_cast<long>(keep));
  return messages;
}

json companion_reply(ai::AiService& ai, const CompanionRequest& request) {
  const projects::ProjectMeta meta = projects::read_meta(request.root);
  const RunState state = load_run(request.root);
  const std::string context = ai::fill(pipeline_prompt("companion_context"),
                                       {{"run", run_summary(state)},
                                        {"artifacts", artifacts_summary(request.root)},
                                        {"viewing", viewing_block(request)}});
  ai::AiTarget target = ai.prepare(request.spend, request.model_id, meta.default_model, meta.content_mode_default);
  // The context sits inside the system message, so it doesn't count towards the conversation
  // limits applied during parsing.
  std::vector<ai::ChatMessage> messages = {
      {"system",
       pipeline_system_text(meta, trimmed(pipeline_prompt("companion_system")) + "\n\n" + context,
                            "", "", "companion_role")}};
  messages.insert(messages.end(), request.messages.begin(), request.messages.end());
  ai::AiReply reply = ai.send(target, std::move(messages), request.cancelled);

  std::string text, suggestion;
  auto answer = ai::extract_json(reply.content);
  // The structured form is used only when it is an object with a non-empty reply. Anything else,
  // such as plain prose, is shown whole with an empty suggestion, so an answer in the wrong format
  // still reaches the author.
  if (answer && answer->is_object() && !reply_text(*answer, {"reply"}).empty()) {
    text = reply_text(*answer, {"reply"});
    suggestion = reply_text(*answer, {"suggested_instructions"});
  } else {
    text = trimmed(ai::strip_outer_fence(reply.content));
  }
  return {{"reply", text},
          {"model_used", target.model.model_id},
          {"suggested_instructions", suggestion},
          {"usage", reply.usage.to_json()}};
}

}  // namespace tessaly::pipeline
