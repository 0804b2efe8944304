/*
 * Carries a model request from choice to ledger. prepare settles the model and route in an
 * AiTarget, which callers then pass to send, stream or send_for_json. Every call checks the budget
 * first, then goes to the provider, and finish prices it, records it and rejects an empty reply.
 * The settings store is read afresh for each prepare and for the global budget, so changed
 * settings apply without a restart.
 */
#include "ai/ai_service.hpp"

#include <fmt/core.h>

#include "ai/structured_reply.hpp"
#include "core/clock.hpp"
#include "core/error.hpp"
#include "core/http_api.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::ai {

// An unknown price sticks: 0.0 plus 0.02 gives 0.02, a call without a price makes the sum nullopt,
// and a later 0.01 leaves it nullopt. Token counts go on adding up regardless.
void AiUsage::add(const TokenUsage& usage, std::optional<double> cost) {
  prompt_tokens += usage.prompt_tokens;
  completion_tokens += usage.completion_tokens;
  cost_usd = cost_usd && cost ? std::optional(*cost_usd + *cost) : std::nullopt;
}

void AiUsage::add(const AiUsage& other) {
  add(TokenUsage{other.prompt_tokens, other.completion_tokens}, other.cost_usd);
}

// A null cost means the price is unknown, which readers must keep apart from 0, a call that cost
// nothing.
nlohmann::json AiUsage::to_json() const {
  return {{"prompt_tokens", prompt_tokens},
          {"completion_tokens", completion_tokens},
          {"cost_usd", cost_usd ? nlohmann::json(*cost_usd) : nlohmann::json(nullptr)}};
}

// Without confirm_spend the tag says false, so the budget check stays in force.
SpendTag spend_for(const core::ApiRequest& req, std::string feature, fs::path project) {
  return {std::move(feature), std::move(project),
          core::optional_bool(req.body(), "confirm_spend").value_or(false)};
}

namespace {

double month_cost(const fs::path& project) {
  return summarize_spend(read_spend(project), core::now()).month.cost_usd;
}

std::string dollars(double amount) { return fmt::format("${:.2f}", amount); }

}  // namespace

// catalog_ is built from options_.listing, the member, because the parameter has been moved from
// by then. This relies on options_ being declared before catalog_. The change callback holds this,
// so the service must live as long as the store can call it.
AiService::AiService(settings::SettingsStore& settings, AiOptions options)
    : settings_(settings), options_(std::move(options)), catalog_(settings, options_.listing) {
  settings_.on_change([this] { catalog_.invalidate(); });
}

KeyLookup AiService::keys() const { return stored_keys(settings_); }

// The content mode is checked before settings are loaded, and the model rules before routing, so a
// disallowed model never gets a route. max_tokens stays unset, which leaves the answer unbounded
// unless the caller sets it on the target.
AiTarget AiService::prepare(SpendTag spend, const std::optional<std::string>& requested,
                            const std::optional<std::string>& project_default,
                            const std::string& content_mode) {
  check_content_mode(content_mode);
  const settings::AppSettings s = settings_.load();
  const std::string model_id = choose_model(requested, project_default, s);
  check_model_allowed(s, model_id, content_mode);
  return {route_model(s, keys(), model_id), content_mode, std::move(spend)};
}

// Local models and confirmed spending skip both budgets. Otherwise the project's own budget is
// tested first and the global one after it, so passing the first is not enough.
void AiService::check_budget(const AiTarget& target) const {
  if (target.model.local || target.spend.over_budget_ok) return;
  const fs::path& project = target.spend.project;
  if (!project.empty() && spend_hooks_.project_budget) {
    if (auto budget = spend_hooks_.project_budget(project)) {
      const double spent = month_cost(project);
      // Reaching the budget exactly already blocks: 5.00 spent of 5.00 throws, and a budget of 0
      // stops every paid call. Since the cost of the coming call is not known yet, that call may
      // still carry the total past the limit.
      if (spent >= *budget)
        throw core::ApiError(
            402, fmt::format("This book has reached its monthly AI budget of {} ({} spent this "
                             "month). Confirm to spend more, or raise the budget in Project "
                             "Settings.",
                             dollars(*budget), dollars(spent)));
    }
  }
  const auto budget = settings_.load().ai_monthly_budget_usd;
  if (!budget) return;
  // The empty path stands for spending tagged with no project; the recent projects' ledgers are
  // added on top when the hook is set.
  double spent = month_cost({});
  if (spend_hooks_.recent_projects)
    for (const fs::path& other : spend_hooks_.recent_projects()) spent += month_cost(other);
  if (spent >= *budget)
    throw core::ApiError(
        402, fmt::format("Your monthly AI budget of {} is reached ({} spent this month across "
                         "your books). Confirm to spend more, or raise the budget in Settings.",
                         dollars(*budget), dollars(spent)));
}

void AiService::record(const AiTarget& target, const TokenUsage& usage,
                       std::optional<double> cost) {
  SpendLine line{ledger_time(core::now()), target.spend.feature, target.model.model_id,
                 usage.prompt_tokens, usage.completion_tokens, cost};
  try {
    record_spend(target.spend.project, line);
  } catch (const std::exception& error) {
    // The reply was paid for: the author gets it even when the ledger cannot be written.
    core::log_error("ai: the spend ledger could not be written: {}", error.what());
  }
}

ChatRequest AiService::make_request(const AiTarget& target, std::vector<ChatMessage> messages,
                                    std::optional<double> temperature) const {
  return {target.model.provider_model, std::move(messages), temperature, target.max_tokens};
}

// Works on a copy, so one call's cancel callback does not linger in the shared options.
CallOptions AiService::chat_options(const std::function<bool()>& cancelled) const {
  CallOptions options = options_.chat;
  options.cancelled = cancelled;
  return options;
}

// Pricing and recording come before the empty check, because an empty reply has used tokens too
// and must show up in the ledger even though the caller gets a 502.
AiReply AiService::finish(const AiTarget& target, ChatResult result) {
  const auto& endpoint = target.model.endpoint;
  const std::optional<double> cost = catalog_.cost_usd(target.model, result.usage);
  record(target, result.usage, cost);
  if (result.content.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw core::bad_gateway(
        fmt::format("{} returned an empty reply for the model '{}'. Try again, or choose "
                    "another model.",
                    endpoint.label, target.model.model_id));
  }
  AiReply reply;
  reply.content = std::move(result.content);
  reply.usage.add(result.usage, cost);
  core::log_info("ai: {} via {}: {} prompt + {} completion tokens", target.model.model_id,
                 endpoint.provider_id, result.usage.prompt_tokens, result.usage.completion_tokens);
  return reply;
}

AiReply AiService::send(const AiTarget& target, std::vector<ChatMessage> messages,
                        const std::function<bool()>& cancelled, std::optional<double> temperature) {
  check_budget(target);
  ChatRequest request = make_request(target, std::move(messages), temperature);
  return finish(target, chat(target.model.endpoint, request, chat_options(cancelled)));
}

// Shares the budget check and finish with send, so streamed calls are priced and recorded alike.
// The whole text is returned as well, after on_delta has received its pieces.
AiReply AiService::stream(const AiTarget& target, std::vector<ChatMessage> messages,
                          const std::function<bool()>& cancelled,
                          const std::function<void(std::string_view)>& on_delta,
                          std::optional<double> temperature) {
  check_budget(target);
  ChatRequest request = make_request(target, std::move(messages), temperature);
  return finish(target,
                chat_stream(target.model.endpoint, request, chat_options(cancelled), on_delta));
}

AiJsonReply AiService::send_for_json(const AiTarget& target, std::vector<ChatMessage> messages,
                                     const std::function<bool()>& cancelled,
                                     std::optional<double> temperature) {
  AiJsonReply out;
  // messages is copied here, not moved, since the retry below extends the same conversation.
  AiReply first = send(target, messages, cancelled, temperature);
  out.usage.add(first.usage);
  if (auto value = extract_json(first.content)) {
    out.value = std::move(*value);
    return out;
  }
  // The model sees its own failed answer followed by the repair prompt, so it can correct that
  // answer.
  messages.push_back({"assistant", first.content});
  messages.push_back({"user", std::string(prompt_template("common/json_repair"))});
  // This is a full second call with its own budget check and ledger line. It can throw a 402 if
  // the first call used up the budget.
  AiReply second = send(target, std::move(messages), cancelled, temperature);
  out.usage.add(second.usage);
  if (auto value = extract_json(second.content)) {
    out.value = std::move(*value);
    return out;
  }
  throw core::bad_gateway(
      fmt::format("The model '{}' did not answer in the expected JSON form, even when asked again. "
                  "Try again, or choose "
                  "another model.",
                  target.model.model_id));
}

}  // namespace tessaly::ai
