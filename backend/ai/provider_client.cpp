/*
 * Sends chat and GET requests to a provider over libcurl and turns the replies into plain results.
 * chat, chat_stream and get_json build a URL and, for chats, a JSON body, then call perform, which
 * owns the curl handle and headers for one blocking transfer. Meanwhile the callbacks fill a
 * Transfer with the body, the Retry-After value and, for streams, pass on complete event lines.
 * perform throws on transport failures and on statuses outside 200 to 299, so the code after it
 * deals only with success answers.
 */
#include "ai/provider_client.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

#include "ai/provider_errors.hpp"
#include "core/json_fields.hpp"
#include "settings/app_settings.hpp"

namespace tessaly::ai {
namespace {

using detail::CallContext;

// 64 MiB, or 67,108,864 bytes. on_body compares before it appends, so a stored body never grows
// past this.
constexpr size_t kMaxReplyBytes = 64u << 20;
constexpr auto kCancelPollInterval = std::chrono::milliseconds(200);

// curl's global setup has to finish before handles are used, and concurrent first calls must not
// run it twice; call_once makes the others wait for the first.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

/// State shared with curl's callbacks during one transfer.
struct Transfer {
  // Borrowed from perform, which frees the handle when it returns, so status() may be called only
  // while perform runs.
  CURL* handle = nullptr;
  std::string body;  // whole body (plain calls) or the error body (streaming calls)
  std::optional<std::string> retry_after;
  bool too_large = false;
  // streaming
  std::function<void(std::string_view)> on_sse_line;
  std::string line_buffer;
  // cancellation
  const std::function<bool()>* cancelled = nullptr;
  std::chrono::steady_clock::time_point last_poll{};

  long status() const {
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }
};

// Curl passes one header line at a time, not null-terminated. The name is lowercased because
// header names ignore case: "Retry-After: 30" with its line ending is stored as "30".
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  constexpr std::string_view kName = "retry-after:";
  if (line.size() > kName.size()) {
    std::string lower(line.substr(0, kName.size()));
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == kName) {
      std::string value(line.substr(kName.size()));
      // Both erasures also cope with a blank value: a search that finds nothing returns npos,
      // erase(0, npos) clears the text, and npos + 1 wraps to 0, which clears it too.
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t\r\n") + 1);
      t->retry_after = value;
    }
  }
  return size * count;
}

// The status picks the path for each chunk: below 400 a stream is split into lines, while an error
// body is only collected for http_failure. Returning a number other than n makes curl stop with
// CURLE_WRITE_ERROR.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->on_sse_line && t->status() < 400) {
    if (t->body.size() + n > kMaxReplyBytes) return 0;
    t->body.append(data, n);  // kept for servers that answer one JSON document instead
    t->line_buffer.append(data, n);
    size_t start = 0;
    // Network chunks ignore line borders. If "data: [DO" arrives first, its 9 bytes wait in the
    // buffer; a following "NE]" and newline complete the line, and the callback sees "data:
    // [DONE]" once.
    for (size_t end; (end = t->line_buffer.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::string_view line(t->line_buffer.data() + start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      t->on_sse_line(line);
    }
    t->line_buffer.erase(0, start);
    return n;
  }
  if (t->body.size() + n > kMaxReplyBytes) {
    t->too_large = true;
    return 0;
  }
  t->body.append(data, n);
  return n;
}

// A nonzero return makes curl give up with CURLE_ABORTED_BY_CALLBACK, which transport_failure
// words as a cancellation. Both a missing pointer and an empty function mean the call cannot be
// cancelled.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->cancelled || !*t->cancelled) return 0;
  auto now = std::chrono::steady_clock::now();
  if (now - t->last_poll < kCancelPollInterval) return 0;
  t->last_poll = now;
  return (*t->cancelled)() ? 1 : 0;
}

/// Runs one request; throws the mapped ApiError for transport failures and HTTP errors.
void perform(const CallContext& call, const std::string& url, const std::string* post_body,
             const CallOptions& options, Transfer& t) {
  global_init();
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) throw core::unavailable("The AI client could not start (out of memory).");
  t.handle = handle.get();
  t.cancelled = &options.cancelled;

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  auto add_header = [&](const std::string& line) {
    // release comes first because appending to a non-empty list returns the same head: reset with
    // that pointer while still owning it would free the list just extended.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  add_header("Accept: application/json");
  if (post_body) add_header("Content-Type: application/json");
  if (call.endpoint.api_key) add_header("Authorization: Bearer " + *call.endpoint.api_key);
  if (call.endpoint.provider_id == settings::kOpenRouterId) {
    add_header("X-Title: Tessaly");  // OpenRouter's app attribution
  }

  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options.connect_timeout.count()));
  // This limit spans the whole transfer, so a stream still delivering text is cut off too; with
  // the defaults, after 300 seconds.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
  // A redirect is not followed; its 3xx status reaches the range check below and is reported as a
  // malformed reply.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Proxies come from the environment (curl's default). A server on this machine is never
  // reached through one.
  if (settings::is_local_url(call.endpoint.base_url)) curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // Progress reporting is off by default, and without it on_progress would not run and cancelling
  // would have no effect.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  if (post_body) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // Curl keeps this pointer without copying the text, so the caller's string must live until the
    // transfer ends.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, post_body->c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
  }

  CURLcode code = curl_easy_perform(h);
  long status = t.status();
  if (code == CURLE_WRITE_ERROR && status >= 400) code = CURLE_OK;  // the error body was too big
  if (code != CURLE_OK) {
    if (code == CURLE_WRITE_ERROR) throw detail::malformed_reply(call, "of a readable size");
    throw detail::transport_failure(call, code, static_cast<long>(options.total_timeout.count()));
  }
  if (status >= 400) throw detail::http_failure(call, status, t.body, t.retry_after);
  if (status < 200 || status >= 300)
    throw detail::malformed_reply(call, "a success answer (HTTP " + std::to_string(status) + ")");
}

std::string join_url(const Endpoint& endpoint, std::string_view path) {
  std::string url = endpoint.base_url;
  while (url.ends_with('/')) url.pop_back();
  return url + std::string(path);
}

json chat_body(const ChatRequest& request, bool stream) {
  json messages = json::array();
  for (const auto& m : request.messages)
    messages.push_back({{"role", m.role}, {"content", m.content}});
  json body = {{"model", request.model}, {"messages", std::move(messages)}};
  // Unset options are left out of the body, not sent as null, so the provider's own defaults
  // apply.
  if (request.temperature) body["temperature"] = *request.temperature;
  if (request.max_tokens) body["max_tokens"] = *request.max_tokens;
  if (stream) {
    body["stream"] = true;
    body["stream_options"] = {{"include_usage", true}};
  }
  return body;
}

// Writes only integer counts that are present. A stream calls this for event after event, so one
// without usage leaves earlier counts alone, and a later one replaces them.
void read_usage(const json& reply, TokenUsage& usage) {
  auto it = reply.find("usage");
  if (it == reply.end() || !it->is_object()) return;
  if (auto p = it->find("prompt_tokens"); p != it->end() && p->is_number_integer())
    usage.prompt_tokens = *p;
  if (auto c = it->find("completion_tokens"); c != it->end() && c->is_number_integer())
    usage.completion_tokens = *c;
}

}  // namespace

std::string display_url(std::string_view url) {
  std::string out(url.substr(0, url.find_first_of("?#")));
  size_t scheme = out.find("://");
  size_t host_start = scheme == std::string::npos ? 0 : scheme + 3;
  size_t host_end = out.find('/', host_start);
  size_t at = out.rfind('@', host_end == std::string::npos ? out.size() : host_end);
  if (at != std::string::npos && at >= host_start) out.erase(host_start, at + 1 - host_start);
  return out;
}

ChatResult chat(const Endpoint& endpoint, const ChatRequest& request, const CallOptions& options) {
  CallContext call{endpoint, request.model};
  Transfer t;
  const std::string body = chat_body(request, false).dump();
  perform(call, join_url(endpoint, "/chat/completions"), &body, options, t);

  json reply = core::parse_json(t.body);
  if (!reply.is_object()) throw detail::malformed_reply(call, "JSON");
  if (reply.contains("error") && !reply["error"].is_null()) {
    // Some servers answer 200 with an error object.
    throw detail::http_failure(call, 502, t.body, std::nullopt);
  }
  auto choices = reply.find("choices");
  if (choices == reply.end() || !choices->is_array() || choices->empty() ||
      !(*choices)[0].is_object())
    throw detail::malformed_reply(call, "a chat completion");
  const json& choice = (*choices)[0];
  ChatResult result;
  auto message = choice.find("message");
  if (message == choice.end() || !message->is_object())
    throw detail::malformed_reply(call, "a chat completion");
  // A null content is accepted and leaves the text empty; a missing or otherwise typed one is
  // refused.
  if (auto content = message->find("content"); content != message->end() && content->is_string())
    result.content = *content;
  else if (content == message->end() || !content->is_null())
    throw detail::malformed_reply(call, "a chat completion");
  if (auto finish = choice.find("finish_reason"); finish != choice.end() && finish->is_string())
    result.finish_reason = *finish;
  read_usage(reply, result.usage);
  return result;
}

ChatResult chat_stream(const Endpoint& endpoint, const ChatRequest& request,
                       const CallOptions& options,
                       const std::function<void(std::string_view)>& on_delta) {
  CallContext call{endpoint, request.model};
  Transfer t;
  ChatResult result;
  bool done = false;
  // Failures are stored, not thrown, because the line callback runs inside curl's C code, which
  // exceptions must not cross. If perform itself throws, that error wins over this one.
  std::optional<core::ApiError> stream_error;
  t.on_sse_line = [&](std::string_view line) {
    if (done || stream_error || !line.starts_with("data:"))
      return;  // comments, event names, keep-alives
    std::string_view payload = line.substr(5);
    while (!payload.empty() && payload.front() == ' ') payload.remove_prefix(1);
    if (payload == "[DONE]") {
      done = true;
      return;
    }
    json event = core::parse_json(payload);
    if (!event.is_object()) {
      stream_error = detail::malformed_reply(call, "a readable event stream");
      return;
    }
    if (event.contains("error") && !event["error"].is_null()) {
      stream_error = detail::http_failure(call, 502, payload, std::nullopt);
      return;
    }
    read_usage(event, result.usage);
    auto choices = event.find("choices");
    if (choices == event.end() || !choices->is_array() || choices->empty())
      return;  // the usage event
    const json& choice = (*choices)[0];
    if (auto finish = choice.find("finish_reason"); finish != choice.end() && finish->is_string())
      result.finish_reason = *finish;
    auto delta = choice.find("delta");
    if (delta == choice.end() || !delta->is_object()) return;
    if (auto content = delta->find("content"); content != delta->end() && content->is_string()) {
      const std::string& piece = content->get_ref<const std::string&>();
      if (piece.empty()) return;
      result.content += piece;
      if (on_delta) on_delta(piece);
    }
  };
  const std::string body = chat_body(request, true).dump();
  perform(call, join_url(endpoint, "/chat/completions"), &body, options, t);
  if (stream_error) throw *stream_error;
  // No end mark, text or finish reason means no usable event came. on_body has kept the whole
  // body, so it can be parsed once more as one document.
  if (!done && result.content.empty() && result.finish_reason.empty()) {
    // A server that ignored "stream" and answered with one JSON document.
    json whole = core::parse_json(t.body);
    if (!whole.is_object()) throw detail::malformed_reply(call, "a chat completion stream");
    auto choices = whole.find("choices");
    if (choices == whole.end() || !choices->is_array() || choices->empty())
      throw detail::malformed_reply(call, "a chat completion stream");
    const json& message = (*choices)[0].value("message", json::object());
    if (!message.contains("content") || !message["content"].is_string())
      throw detail::malformed_reply(call, "a chat completion stream");
    result.content = message["content"];
    // One call with everything, so a caller that builds its text from the pieces ends up with the
    // same text as the result.
    if (on_delta && !result.content.empty()) on_delta(result.content);
    read_usage(whole, result.usage);
  }
  return result;
}

json get_json(const Endpoint& endpoint, std::string_view path, const CallOptions& options) {
  // With no model in the context, a 404 is explained as a wrong address instead of an unknown
  // model.
  CallContext call{endpoint, {}};
  Transfer t;
  perform(call, join_url(endpoint, path), nullptr, options, t);
  json reply = core::parse_json(t.body);
  if (reply.is_discarded()) throw detail::malformed_reply(call, "JSON");
  return reply;
}

}  // namespace tessaly::ai
