#pragma once
// What an action will roughly cost before it runs: the text it would send, counted as tokens at
// about four characters each, plus the instructions every request carries, and a stated length
// for each reply, priced at the model's catalogue prices.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::ai {

class AiService;

/// `count` requests, each sending `prompt_chars` characters of text and expecting a reply of
/// about `reply_tokens` tokens.
struct PlannedCalls {
  long long count = 1;
  long long prompt_chars = 0;
  long long reply_tokens = 0;
};

/// Tokens a request's instructions and context add beyond its text.
inline constexpr long long kInstructionTokens = 600;

/// The estimate for the model the request names, else the project's default, else the global
/// default: {model, calls, prompt_tokens, completion_tokens, cost_usd (null when the price is
/// unknown), local}.
nlohmann::json estimate_cost(AiService& ai, const std::optional<std::string>& model,
                             const std::vector<PlannedCalls>& plan,
                             const std::optional<std::string>& project_default = std::nullopt);

}  // namespace tessaly::ai
