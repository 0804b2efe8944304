/*
 * Prices a planned set of requests without sending any. The model is chosen and routed with the
 * same functions as a real call, the plan's parts are summed into one TokenUsage, and the
 * catalogue prices that sum. An empty plan gives zero calls and tokens.
 */
#include "ai/estimate.hpp"

#include "ai/ai_service.hpp"
#include "core/error.hpp"
#include "settings/settings_store.hpp"

namespace tessaly::ai {
namespace {

// The limits keep a hostile plan from overflowing the sums.
constexpr long long kMaxCount = 100'000;
constexpr long long kMaxChars = 1'000'000'000;
constexpr long long kMaxReply = 1'000'000;

// Rounds up: 4 characters make 1 token, 5 make 2, and 0 stay 0.
long long tokens_of_chars(long long chars) { return (chars + 3) / 4; }

}  // namespace

nlohmann::json estimate_cost(AiService& ai, const std::optional<std::string>& model,
                             const std::vector<PlannedCalls>& plan,
                             const std::optional<std::string>& project_default) {
  const settings::AppSettings s = ai.settings().load();
  const std::string model_id = choose_model(model, project_default, s);
  const RoutedModel routed = route_model(s, ai.keys(), model_id);
  TokenUsage usage;
  long long calls = 0;
  for (const PlannedCalls& part : plan) {
    // Runs before the multiplications, which it bounds: one part adds at most 100,000 *
    // (250,000,000 + 600) prompt tokens, far below the long long limit.
    if (part.count < 0 || part.count > kMaxCount || part.prompt_chars < 0 ||
        part.prompt_chars > kMaxChars || part.reply_tokens < 0 || part.reply_tokens > kMaxReply)
      throw core::bad_request("Each planned call needs counts between 0 and the size of a book.");
    calls += part.count;
    // Instructions count once per request: 3 calls of 4,000 characters give 3 * (1,000 + 600) =
    // 4,800.
    usage.prompt_tokens += part.count * (tokens_of_chars(part.prompt_chars) + kInstructionTokens);
    usage.completion_tokens += part.count * part.reply_tokens;
  }
  const std::optional<double> cost = ai.catalog().cost_usd(routed, usage);
  return {{"model", model_id},
          {"calls", calls},
          {"prompt_tokens", usage.prompt_tokens},
          {"completion_tokens", usage.completion_tokens},
          {"cost_usd", cost ? nlohmann::json(*cost) : nlohmann::json(nullptr)},
          {"local", routed.local}};
}

}  // namespace tessaly::ai
