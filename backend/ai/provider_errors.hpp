#pragma once
// Turns what went wrong talking to a provider into one author-facing ApiError.
#include <optional>
#include <string>
#include <string_view>

#include "ai/provider_client.hpp"
#include "core/error.hpp"

namespace tessaly::ai::detail {

/// What the call was for, so a 404 can say "unknown model" or "wrong address".
struct CallContext {
  const Endpoint& endpoint;
  std::string_view model;  // empty for calls that do not name a model
};

/// An HTTP answer of 400 or more from the provider.
core::ApiError http_failure(const CallContext& call, long status, std::string_view body,
                            const std::optional<std::string>& retry_after);

/// A transport failure (curl code), a timeout or a cancellation.
core::ApiError transport_failure(const CallContext& call, int curl_code, long timeout_ms);

/// A 2xx answer whose body was not what an OpenAI-compatible server sends.
core::ApiError malformed_reply(const CallContext& call, std::string_view what);

/// `text` with every occurrence of the endpoint's key replaced, control characters dropped and
/// cut to a readable length: safe to show and to log.
std::string scrub(const Endpoint& endpoint, std::string_view text, size_t max_length = 300);

/// The provider's own reason from an error body ({"error": {"message": ...}} and kin), scrubbed.
std::string provider_reason(const Endpoint& endpoint, std::string_view body);

}  // namespace tessaly::ai::detail
