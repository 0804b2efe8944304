#pragma once
// A fake OpenAI-compatible AI provider on 127.0.0.1 for backend tests and browser journeys.
//
// Provider endpoints (with or without the /v1 prefix; the base address to configure is
// http://127.0.0.1:PORT/v1):
//   POST /v1/chat/completions   plain JSON, or server-sent events when the body has "stream": true
//   GET  /v1/models             {"data": [...]} in OpenRouter's shape (id, name, pricing,
//                               architecture.output_modalities, top_provider.is_moderated)
//   GET  /v1/key, /v1/auth/key  200 with {"data": {...}} when an Authorization header is sent,
//                               else 401 (as OpenRouter's key check does)
//
// Without a script, a chat completion answers with the default reply: when any message contains
// the word "JSON" a JSON object {"title": "Fake title N", "summary": "...", "content": "..."},
// otherwise the text "Fake summary N from fake-ai-provider (model M). ..." where N counts the chat
// requests received since the last reset, from 1. Usage is prompt_tokens = characters sent / 4
// and completion_tokens = characters answered / 4.
//
// Control endpoints (never recorded; POST and PUT must carry a body, "{}" is enough):
//   POST /_control/script    body: one step object, or {"steps": [step, ...]}; appended to the
//   queue.
//                            Step members (all optional):
//                              "target": "chat" (default) | "models" | "key" | "any"
//                              "status": HTTP status (default 200)
//                              "content": the reply text of a chat completion (wrapped for you,
//                                         streamed word by word when the request asks to stream)
//                              "stream": ["piece", ...]  the pieces of a streamed reply
//                              "body": a raw body sent as is (text, or JSON sent as its text)
//                              "headers": {"Retry-After": "7", ...}
//                              "delay_ms": wait before answering
//                              "piece_delay_ms": wait between streamed pieces
//                              "prompt_tokens", "completion_tokens": the usage to report
//                            A request takes the first queued step whose target matches it.
//   PUT  /_control/models    body: {"data": [...]} replaces the model list
//   GET  /_control/received  {"requests": [{"method", "path", "authorization", "body",
//   "raw_body"}]}
//                            ("body" is the parsed JSON or null)
//   POST /_control/reset     empties the queue and the record, restores the default model list
//
// Executable: fake-ai-provider [--port N]   (N = 0 or absent picks a free port). The first line
// on standard output is "fake-ai-provider listening on http://127.0.0.1:PORT/v1". Ends on
// SIGINT or SIGTERM.
#include <httplib.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::testing {

struct FakeStep {
  std::string target = "chat";
  int status = 200;
  std::optional<std::string> content;
  std::vector<std::string> stream;
  std::optional<std::string> body;
  std::map<std::string, std::string> headers;
  int delay_ms = 0;
  int piece_delay_ms = 0;
  std::optional<long long> prompt_tokens;
  std::optional<long long> completion_tokens;

  static FakeStep from_json(const nlohmann::json& step);
};

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::string authorization;  // the Authorization header as sent, "" when absent
  nlohmann::json body;        // parsed JSON, null when none or unreadable
  std::string raw_body;

  /// All message contents of a chat request joined with blank lines.
  std::string all_text() const;
  nlohmann::json to_json() const;
};

class FakeProvider {
 public:
  /// Starts serving on 127.0.0.1 at `port` (0: any free port).
  explicit FakeProvider(int port = 0);
  FakeProvider(const FakeProvider&) = delete;
  FakeProvider& operator=(const FakeProvider&) = delete;
  ~FakeProvider();

  int port() const { return port_; }
  /// http://127.0.0.1:PORT/v1
  std::string base_url() const;

  void script(FakeStep step);
  /// Shorthand: the next chat completion answers `content`.
  void reply(std::string content);
  void set_models(nlohmann::json data);
  /// Everything received, oldest first; `target` narrows to "chat", "models" or "key".
  std::vector<ReceivedRequest> received(const std::string& target = "any") const;
  void reset();
  void stop();

  static nlohmann::json default_models();

 private:
  void install_routes();
  std::optional<FakeStep> take_step(const std::string& target);
  void record(const httplib::Request& req, const std::string& target);
  void answer(const httplib::Request& req, httplib::Response& res, const std::string& target);
  void answer_chat(const httplib::Request& req, httplib::Response& res,
                   std::optional<FakeStep> step);
  void pause(int ms) const;

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::deque<FakeStep> steps_;
  std::vector<std::pair<std::string, ReceivedRequest>> received_;  // target, request
  nlohmann::json models_;
  int chat_count_ = 0;
};

}  // namespace tessaly::testing
