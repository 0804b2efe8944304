#pragma once
// The one place AI requests are sent: model choice and the author's model rules, routing, the
// call itself, structured replies with one repair retry, and usage with cost. Features remove
// hidden traits from the profile material they attach (ai/hidden_traits.hpp).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/model_catalog.hpp"
#include "ai/model_routing.hpp"
#include "ai/prompt.hpp"
#include "ai/provider_client.hpp"
#include "ai/spend_ledger.hpp"

namespace tessaly::core {
class ApiRequest;
}

namespace tessaly::settings {
class SettingsStore;
}

namespace tessaly::ai {

struct AiOptions {
  CallOptions chat{std::chrono::seconds(10), std::chrono::seconds(300), {}};
  CallOptions listing{std::chrono::seconds(10), std::chrono::seconds(30), {}};
  /// Longest piece of manuscript text sent in one request; longer texts are read in parts whose
  /// notes are merged (ai/long_text.hpp).
  size_t reading_part_chars = 24'000;
};

/// What a feature's requests cost, summed over its calls.
struct AiUsage {
  long long prompt_tokens = 0;
  long long completion_tokens = 0;
  std::optional<double> cost_usd = 0.0;  // nullopt once any call's price was unknown

  void add(const TokenUsage& usage, std::optional<double> cost);
  void add(const AiUsage& other);
  nlohmann::json to_json() const;
};

/// A model chosen, allowed and routed, with the content mode the request runs under and who
/// pays for it.
struct AiTarget {
  RoutedModel model;
  std::string content_mode;
  SpendTag spend;
  std::optional<int> max_tokens{};  // the longest answer asked for, when bounded
};

/// What the service needs to know of projects to hold the author's budgets (app/ provides it).
struct SpendHooks {
  /// A project's monthly budget, if it has one.
  std::function<std::optional<double>(const fs::path& project)> project_budget;
  /// The projects whose spend counts against the global budget (the recent ones).
  std::function<std::vector<fs::path>()> recent_projects;
};

/// The tag of a call made for `feature` on `project` (empty: none) for this request: the body's
/// `confirm_spend: true` is the author's yes to spending past the budget.
SpendTag spend_for(const core::ApiRequest& req, std::string feature, fs::path project = {});

struct AiReply {
  std::string content;
  AiUsage usage;
};

struct AiJsonReply {
  nlohmann::json value;
  AiUsage usage;
};

class AiService {
 public:
  explicit AiService(settings::SettingsStore& settings, AiOptions options = {});
  AiService(const AiService&) = delete;
  AiService& operator=(const AiService&) = delete;

  AiOptions& options() { return options_; }
  ModelCatalog& catalog() { return catalog_; }
  settings::SettingsStore& settings() { return settings_; }
  KeyLookup keys() const;

  void set_spend_hooks(SpendHooks hooks) { spend_hooks_ = std::move(hooks); }

  /// Chooses the model (the request's, the project's default, the global default), checks the
  /// content mode and the author's model rules, and routes it. 400/422 with the reason. Every
  /// call made for the target is written to the ledger `spend` names.
  AiTarget prepare(SpendTag spend, const std::optional<std::string>& requested,
                   const std::optional<std::string>& project_default,
                   const std::string& content_mode);

  /// Sends one conversation as given and waits for the reply; an empty reply is a 502.
  AiReply send(const AiTarget& target, std::vector<ChatMessage> messages,
               const std::function<bool()>& cancelled,
               std::optional<double> temperature = std::nullopt);

  /// The same, streamed: `on_delta` receives the text as it arrives.
  AiReply stream(const AiTarget& target, std::vector<ChatMessage> messages,
                 const std::function<bool()>& cancelled,
                 const std::function<void(std::string_view)>& on_delta,
                 std::optional<double> temperature = std::nullopt);

  /// Sends a conversation whose answer must be JSON; when the reply holds none, asks once more
  /// for valid JSON only, then gives up with a 502.
  AiJsonReply send_for_json(const AiTarget& target, std::vector<ChatMessage> messages,
                            const std::function<bool()>& cancelled,
                            std::optional<double> temperature = std::nullopt);

 private:
  ChatRequest make_request(const AiTarget& target, std::vector<ChatMessage> messages,
                           std::optional<double> temperature) const;
  CallOptions chat_options(const std::function<bool()>& cancelled) const;
  AiReply finish(const AiTarget& target, ChatResult result);
  /// 402 before a paid call once a budget is reached, unless the author said yes.
  void check_budget(const AiTarget& target) const;
  void record(const AiTarget& target, const TokenUsage& usage, std::optional<double> cost);

  settings::SettingsStore& settings_;
  AiOptions options_;
  ModelCatalog catalog_;
  SpendHooks spend_hooks_;
};

}  // namespace tessaly::ai
