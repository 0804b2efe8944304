#pragma once
// The one client for OpenAI-compatible providers (chat completions, model lists) on libcurl.
// Every failure leaves here as a core::ApiError (502/503) whose detail names the provider and
// says what the author can do; keys never appear in a detail or a log line.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::ai {

using nlohmann::json;

/// Where a call goes: one provider's root address and its key (none for local servers).
struct Endpoint {
  std::string provider_id;
  std::string label;     // the provider's display name, used in messages
  std::string base_url;  // without a trailing slash, e.g. https://openrouter.ai/api/v1
  std::optional<std::string> api_key;
};

struct CallOptions {
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{300'000};
  /// Polled while the call waits (a few times a second); true abandons the call.
  std::function<bool()> cancelled;
};

struct ChatMessage {
  std::string role;  // system, user, assistant
  std::string content;
};

struct ChatRequest {
  std::string model;  // the name this provider knows the model by
  std::vector<ChatMessage> messages;
  std::optional<double> temperature;
  std::optional<int> max_tokens;
};

struct TokenUsage {
  long long prompt_tokens = 0;
  long long completion_tokens = 0;
};

struct ChatResult {
  std::string content;
  TokenUsage usage;
  std::string finish_reason;
};

/// One chat completion, waiting for the whole reply.
ChatResult chat(const Endpoint& endpoint, const ChatRequest& request, const CallOptions& options);

/// One chat completion streamed as server-sent events; `on_delta` receives each piece of text as
/// it arrives. The result holds the whole text and the usage when the provider reports it.
ChatResult chat_stream(const Endpoint& endpoint, const ChatRequest& request,
                       const CallOptions& options,
                       const std::function<void(std::string_view)>& on_delta);

/// GET {base_url}{path} (e.g. "/models"), parsed as JSON.
json get_json(const Endpoint& endpoint, std::string_view path, const CallOptions& options);

/// An address fit for a message: no user name or password, no query.
std::string display_url(std::string_view url);

}  // namespace tessaly::ai
