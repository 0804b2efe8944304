/*
 * Turns a phase's question into a model call, or into a reply kept from an earlier attempt. The
 * constructor settles the target model and the system text once; both ways of asking then go
 * through paid_or_asked, which looks for a kept reply first and keeps a new one as soon as it
 * arrives. Token use is added once a sent call has returned, so a replayed reply adds nothing.
 */
#include "pipeline/phase_model.hpp"

#include "ai/prompt.hpp"
#include "ai/structured_reply.hpp"
#include "core/text.hpp"
#include "pipeline/phase_catalog.hpp"
#include "pipeline/prompt_texts.hpp"
#include "projects/project_meta.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;

std::string routing_of(const settings::AppSettings& settings, std::string_view phase) {
  const json& routing = settings.model_routing;
  if (!routing.is_object()) return "";
  auto it = routing.find(std::string(phase));
  return it != routing.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::string_view pipeline_prompt(std::string_view name) {
  return ai::find_template(embedded::kTexts, name);
}

std::optional<std::string> routed_model(const settings::AppSettings& settings,
                                        std::string_view phase) {
  const std::string routing = routing_of(settings, phase);
  bool critic = routing == "critic";
  // Only these two exact words override the default role. When the routing is missing or not a
  // string, "critics" gets the critic model and "bible" the writer model; a phase outside the
  // catalogue gets the writer model too.
  if (routing != "writer" && routing != "critic") {
    const PhaseInfo* info = find_phase(phase);
    critic = info && info->default_role == ModelRole::Critic;
  }
  const std::string model = trimmed(critic ? settings.critic_model : settings.writer_model);
  if (model.empty()) return std::nullopt;
  return model;
}

std::string pipeline_system_text(const projects::ProjectMeta& meta, std::string_view instructions,
                                 std::string_view brief, std::string_view direction,
                                 std::string_view role_template) {
  std::string out = ai::system_prompt(pipeline_prompt(role_template), instructions,
                                      meta.content_mode_default, projects::story_context(meta));
  if (!trimmed(brief).empty())
    out += "\n\n" + trimmed(ai::fill(pipeline_prompt("brief"), {{"brief", trimmed(brief)}}));
  if (!trimmed(direction).empty()) {
    out += "\n\n" +
           trimmed(ai::fill(pipeline_prompt("direction"), {{"direction", trimmed(direction)}}));
  }
  return out;
}

PhaseModel::PhaseModel(PhaseContext& ctx, std::string_view phase, std::string_view instructions)
    : ctx_(ctx) {
  const settings::AppSettings settings = ctx.ai.settings().load();
  // A copy is labelled, so the context's own tag stays as the caller passed it.
  ai::SpendTag spend = ctx.spend;
  spend.feature = "pipeline:" + std::string(phase);
  target_ = ctx.ai.prepare(std::move(spend), routed_model(settings, phase), ctx.meta.default_model,
                           ctx.meta.content_mode_default);
  system_ = pipeline_system_text(ctx.meta, instructions, ctx.state.instructions, ctx.direction);
}

template <typename Ask>
json PhaseModel::paid_or_asked(const std::string& user, Ask ask) {
  // The system text is part of the key, so a changed brief or direction misses the kept reply and
  // asks again.
  const std::string key = PaidReplies::key_of(target_.model.model_id, system_, user);
  if (ctx_.paid)
    if (auto kept = ctx_.paid->find(key)) return *kept;
  json answer = ask();
  // An ask that throws never gets here, so a failed call leaves nothing to replay.
  if (ctx_.paid) ctx_.paid->keep(key, answer);
  return answer;
}

json PhaseModel::ask_json(const std::string& user) {
  return paid_or_asked(user, [&] {
    ai::AiJsonReply reply =
        ctx_.ai.send_for_json(target_, {{"system", system_}, {"user", user}}, ctx_.cancelled);
    ctx_.usage.add(reply.usage);
    return reply.value;
  });
}

std::string PhaseModel::ask_text(const std::string& user) {
  json answer = paid_or_asked(user, [&] {
    ai::AiReply reply =
        ctx_.ai.send(target_, {{"system", system_}, {"user", user}}, ctx_.cancelled);
    ctx_.usage.add(reply.usage);
    // Wrapped as a JSON string because kept replies are JSON; it is cleaned before it is kept, so
    // a replay returns the same text.
    return json(trimmed(ai::strip_outer_fence(reply.content)));
  });
  return answer.is_string() ? answer.get<std::string>() : "";
}

}  // namespace tessaly::pipeline
