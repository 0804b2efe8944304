/*
 * Turns failed provider calls into core::ApiError values whose text names the provider and often
 * suggests a next step. There is one entry for HTTP error statuses, one for curl failures and one
 * for replies of the wrong form; they return the error, and the caller throws or stores it. A
 * reason taken from the provider's reply passes through scrub before it enters a message, which
 * replaces the key, drops control characters and limits the length.
 */
#include "ai/provider_errors.hpp"
#include "core/json_fields.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include <fmt/core.h>

#include "settings/app_settings.hpp"

namespace tessaly::ai::detail {
namespace {

std::string label_of(const Endpoint& endpoint) {
  return endpoint.label.empty() ? endpoint.provider_id : endpoint.label;
}

std::string with_reason(std::string text, const std::string& label, const std::string& reason) {
  if (reason.empty()) return text;
  return fmt::format("{} ({} said: {})", text, label, reason);
}

// Retry-After holds seconds or an HTTP date. "30" gives "Try again in 30 seconds."; a value that
// is not all digits, or has eight or more, is quoted after "Try again after".
std::string retry_text(const Endpoint& endpoint, const std::optional<std::string>& retry_after) {
  if (!retry_after || retry_after->empty()) return "Wait a minute and try again.";
  const std::string& value = *retry_after;
  bool digits =
      std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
  if (digits && value.size() < 8) {
    return value == "1" ? "Try again in 1 second." : fmt::format("Try again in {} seconds.", value);
  }
  return fmt::format("Try again after {}.", scrub(endpoint, value, 64));
}

}  // namespace

std::string scrub(const Endpoint& endpoint, std::string_view text, size_t max_length) {
  std::string out(text);
  // The key is replaced before the text is cut, since a key sliced in two would no longer match.
  // Keys under 4 characters are skipped, as they could match parts of ordinary words.
  if (endpoint.api_key && endpoint.api_key->size() >= 4) {
    const std::string& key = *endpoint.api_key;
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at))
      out.replace(at, key.size(), "[key]");
  }
  std::string clean;
  clean.reserve(out.size());
  // Unsigned, so that the bytes of multi-byte UTF-8 characters, 0x80 and up, pass the test for
  // 0x20; as negative chars they would be dropped.
  for (unsigned char c : out) {
    if (c == '\n' || c == '\r' || c == '\t') {
      // A run of line breaks and tabs becomes one space, and none at the start: "a", CR, LF, "b"
      // turns into "a b".
      if (!clean.empty() && clean.back() != ' ') clean += ' ';
    } else if (c >= 0x20 && c != 0x7f) {
      clean += static_cast<char>(c);
    }
  }
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  if (clean.size() > max_length) {
    size_t cut = max_length;
    // Bytes of the form 10xxxxxx continue a character. With a limit of 10 and a two-byte letter at
    // indexes 9 and 10, cut moves from 10 to 9 and the letter is dropped whole. The ellipsis comes
    // on top of the limit.
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80)
      --cut;  // whole UTF-8
    clean = clean.substr(0, cut) + "…";
  }
  return clean;
}

// Tries the usual places for a message in order: error.message, error as text, message, detail.
// The first that is a string wins; an object with none gives an empty reason, which with_reason
// then leaves out.
std::string provider_reason(const Endpoint& endpoint, std::string_view body) {
  json parsed = core::parse_json(body);
  std::string reason;
  if (parsed.is_object()) {
    const json* error = parsed.contains("error") ? &parsed["error"] : nullptr;
    if (error && error->is_object() && error->contains("message") &&
        (*error)["message"].is_string()) {
      reason = (*error)["message"].get<std::string>();
    } else if (error && error->is_string()) {
      reason = error->get<std::string>();
    } else if (parsed.contains("message") && parsed["message"].is_string()) {
      reason = parsed["message"].get<std::string>();
    } else if (parsed.contains("detail") && parsed["detail"].is_string()) {
      reason = parsed["detail"].get<std::string>();
    }
  } else if (!parsed.is_discarded() && parsed.is_string()) {
    reason = parsed.get<std::string>();
  } else if (body.size() < 200 && body.find('<') == std::string_view::npos) {
    reason = std::string(body);  // a short plain-text answer; HTML error pages say nothing useful
  }
  return scrub(endpoint, reason);
}

// Special statuses are tested before the ranges. chat and chat_stream also pass 502 for an error
// object inside a success answer, so such a reply is described as a server error.
core::ApiError http_failure(const CallContext& call, long status, std::string_view body,
                            const std::optional<std::string>& retry_after) {
  const Endpoint& ep = call.endpoint;
  const std::string label = label_of(ep);
  const std::string reason = provider_reason(ep, body);
  if (status == 401 || status == 403) {
    if (!ep.api_key) {
      return core::bad_gateway(with_reason(
          fmt::format("{} needs an API key (HTTP {}). Add the key in Settings.", label, status),
          label, reason));
    }
    return core::bad_gateway(with_reason(
        fmt::format("{} rejected the API key (HTTP {}). Check or replace the key in Settings.",
                    label, status),
        label, reason));
  }
  if (status == 404) {
    // A chat call names its model, so the message points at the model first; get_json leaves it
    // empty, and then the address is named instead.
    if (!call.model.empty()) {
      return core::bad_gateway(with_reason(
          fmt::format(
              "{} does not know the model '{}' (HTTP 404). Choose another model, or check the "
              "model name in Settings.",
              label, call.model),
          label, reason));
    }
    return core::bad_gateway(
        fmt::format("{} has nothing at {} (HTTP 404). Check the provider's address in Settings.",
                    label, display_url(ep.base_url)));
  }
  if (status == 429) {
    return core::unavailable(with_reason(
        fmt::format("{} is limiting requests (HTTP 429). {}", label, retry_text(ep, retry_after)),
        label, reason));
  }
  if (status >= 500) {
    auto text = fmt::format("{} had a server error (HTTP {}). Try again later.", label, status);
    return status == 503 ? core::unavailable(with_reason(text, label, reason))
                         : core::bad_gateway(with_reason(text, label, reason));
  }
  return core::bad_gateway(
      with_reason(fmt::format("{} refused the request (HTTP {}).", label, status), label, reason));
}

core::ApiError transport_failure(const CallContext& call, int curl_code, long timeout_ms) {
  const Endpoint& ep = call.endpoint;
  const std::string label = label_of(ep);
  const auto code = static_cast<CURLcode>(curl_code);
  // curl_easy_strerror gives fixed texts without addresses or headers.
  const std::string what = curl_easy_strerror(code);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: {
      // Rounded up to whole seconds, at least 1: 1500 ms gives 2499 / 1000 = 2, and 0 ms gives 0,
      // raised to 1.
      const long seconds = std::max(1L, (timeout_ms + 999) / 1000);
      return core::unavailable(
          fmt::format("{} did not answer within {} second{}. Try again, or choose a faster model.",
                      label, seconds, seconds == 1 ? "" : "s"));
    }
    // on_progress causes this by returning 1 once the caller's cancelled function says yes.
    case CURLE_ABORTED_BY_CALLBACK:
      return core::unavailable(fmt::format("The request to {} was cancelled.", label));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: {
      std::string hint = settings::is_local_url(ep.base_url)
                             ? "Is the local server running?"
                             : "Check the address in Settings and your network connection.";
      return core::unavailable(fmt::format("Could not reach {} at {} ({}). {}", label,
                                           display_url(ep.base_url), what, hint));
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return core::unavailable(fmt::format("Could not make a secure connection to {} at {} ({}).",
                                           label, display_url(ep.base_url), what));
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return core::bad_gateway(
          fmt::format("The connection to {} broke off ({}). Try again.", label, what));
    default:
      return core::bad_gateway(fmt::format("The request to {} failed ({}).", label, what));
  }
}

// The argument completes the sentence "sent a reply that is not ...", so pass a phrase such as "a
// chat completion".
core::ApiError malformed_reply(const CallContext& call, std::string_view what) {
  return core::bad_gateway(
      fmt::format("{} sent a reply that is not {}. Check that the address in Settings is "
                  "an OpenAI-compatible endpoint.",
                  label_of(call.endpoint), what));
}

}  // namespace tessaly::ai::detail
