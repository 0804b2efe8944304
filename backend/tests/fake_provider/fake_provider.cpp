#include "fake_provider/fake_provider.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace tessaly::testing {
namespace {

using nlohmann::json;

// Prices are strings, so a value such as 0.00000014 reaches the client exactly as written and does
// not pass through a double.
json model(const char* id, const char* name, const char* prompt, const char* completion,
           std::vector<std::string> outputs, bool moderated) {
  return {{"id", id},
          {"name", name},
          {"pricing", {{"prompt", prompt}, {"completion", completion}}},
          {"architecture", {{"output_modalities", outputs}}},
          {"top_provider", {{"is_moderated", moderated}}}};
}

// Each piece after the first keeps the space before it, so the pieces joined together give the
// text back unchanged: "a bc d" becomes "a", " bc" and " d". The search begins at start + 1 to
// step over that leading space. An empty text gives no pieces.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start + 1);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

json completion(const std::string& model_name, const std::string& content, long long prompt_tokens,
                long long completion_tokens) {
  // json::array is spelled out for the choices because a braced list around a single value may be
  // taken as that value itself and not as a list holding it.
  return {{"id", "fake-completion"},
          {"object", "chat.completion"},
          {"model", model_name},
          {"choices", json::array({{{"index", 0},
                                    {"message", {{"role", "assistant"}, {"content", content}}},
                                    {"finish_reason", "stop"}}})},
          {"usage",
           {{"prompt_tokens", prompt_tokens},
            {"completion_tokens", completion_tokens},
            {"total_tokens", prompt_tokens + completion_tokens}}}};
}

// The blank line ends the event. dump() writes a newline inside a string as an escape, so an event
// always fits on its one data line.
std::string sse(const json& event) { return "data: " + event.dump() + "\n\n"; }

}  // namespace

// Members that are absent keep the defaults of FakeStep. A member of the wrong type mostly throws
// from the JSON library, which the script route turns into a 400.
FakeStep FakeStep::from_json(const json& j) {
  if (!j.is_object()) throw std::invalid_argument("a step must be a JSON object");
  FakeStep step;
  // The target is not checked against the known names. A step whose target no route uses stays in
  // the queue until reset().
  step.target = j.value("target", "chat");
  step.status = j.value("status", 200);
  // Content that is not a string is passed over without an error, so "content": null leaves the
  // default reply in place.
  if (j.contains("content") && j["content"].is_string())
    step.content = j["content"].get<std::string>();
  if (j.contains("stream")) step.stream = j["stream"].get<std::vector<std::string>>();
  // A string is taken without its JSON quotes, and any other value is sent as its JSON text, so
  // the object {"a": 1} goes out as {"a":1}.
  if (j.contains("body"))
    step.body = j["body"].is_string() ? j["body"].get<std::string>() : j["body"].dump();
  if (j.contains("headers")) step.headers = j["headers"].get<std::map<std::string, std::string>>();
  step.delay_ms = j.value("delay_ms", 0);
  step.piece_delay_ms = j.value("piece_delay_ms", 0);
  if (j.contains("prompt_tokens")) step.prompt_tokens = j["prompt_tokens"].get<long long>();
  if (j.contains("completion_tokens"))
    step.completion_tokens = j["completion_tokens"].get<long long>();
  return step;
}

// Messages whose content is not a string, such as a list of parts, are skipped. The separators are
// part of the result: "a" and "b" give 4 characters, and answer_chat() estimates the prompt tokens
// from that length.
std::string ReceivedRequest::all_text() const {
  std::string out;
  if (!body.is_object() || !body.contains("messages")) return out;
  for (const auto& m : body["messages"]) {
    if (!m.contains("content") || !m["content"].is_string()) continue;
    if (!out.empty()) out += "\n\n";
    out += m["content"].get<std::string>();
  }
  return out;
}

json ReceivedRequest::to_json() const {
  return {{"method", method},
          {"path", path},
          {"authorization", authorization},
          {"body", body},
          {"raw_body", raw_body}};
}

json FakeProvider::default_models() {
  return json::array({
      model("fake/echo-free", "Fake Echo (free)", "0", "0", {"text"}, false),
      model("deepseek/deepseek-chat", "DeepSeek V3", "0.00000014", "0.00000028", {"text"}, false),
      model("openai/gpt-4o-mini", "OpenAI: GPT-4o-mini", "0.00000015", "0.0000006", {"text"}, true),
      model("google/gemini-2.5-flash-image", "Google: Gemini 2.5 Flash Image", "0.0000003",
            "0.0000025", {"image", "text"}, false),
  });
}

FakeProvider::FakeProvider(int port) : models_(default_models()) {
  // An idle kept-alive connection gives up its server thread after one second and so cannot occupy
  // it for long.
  server_.set_keep_alive_timeout(1);
  // Small streamed pieces leave at once and are not held back to be merged with later ones.
  server_.set_tcp_nodelay(true);
  install_routes();
  if (port == 0) {
    port_ = server_.bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
  }
  // This throws before the thread starts. The destructor does not run for a constructor that
  // throws, and destroying a thread that is still joinable would end the process.
  if (port_ <= 0) throw std::runtime_error("fake-ai-provider could not bind its port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // Waits about a second at most for the server to report that it runs, so that a stop() soon
  // after construction meets a running server. If the time runs out, construction still completes.
  for (int i = 0; i < 1000 && !server_.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeProvider::~FakeProvider() { stop(); }

// stopping_ is set first so that handlers inside pause() return soon and the join need not wait
// out a scripted delay. A second call, such as the destructor's after an explicit stop(), finds
// the thread already joined and skips the join.
void FakeProvider::stop() {
  stopping_ = true;
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeProvider::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/v1";
}

void FakeProvider::script(FakeStep step) {
  std::lock_guard lock(mutex_);
  steps_.push_back(std::move(step));
}

void FakeProvider::reply(std::string content) {
  FakeStep step;
  step.content = std::move(content);
  script(std::move(step));
}

void FakeProvider::set_models(json data) {
  std::lock_guard lock(mutex_);
  models_ = std::move(data);
}

// The result is a copy made under the lock, so the caller can go through it while further requests
// arrive.
std::vector<ReceivedRequest> FakeProvider::received(const std::string& target) const {
  std::lock_guard lock(mutex_);
  std::vector<ReceivedRequest> out;
  for (const auto& [t, req] : received_)
    if (target == "any" || t == target) out.push_back(req);
  return out;
}

// A request that has already taken its step keeps it. The chat count starts over as well, so the
// next default reply is number 1 again.
void FakeProvider::reset() {
  std::lock_guard lock(mutex_);
  steps_.clear();
  received_.clear();
  models_ = default_models();
  chat_count_ = 0;
}

// The first step that fits is taken, not merely the front one: with a "models" step queued before
// a "chat" step, a chat request takes the second and leaves the first. Search and removal share
// one lock, so two requests at once cannot get the same step.
std::optional<FakeStep> FakeProvider::take_step(const std::string& target) {
  std::lock_guard lock(mutex_);
  for (auto it = steps_.begin(); it != steps_.end(); ++it) {
    if (it->target == target || it->target == "any") {
      // The step is moved out before the erase, which destroys the element and makes the iterator
      // invalid.
      FakeStep step = std::move(*it);
      steps_.erase(it);
      return step;
    }
  }
  return std::nullopt;
}

void FakeProvider::record(const httplib::Request& req, const std::string& target) {
  ReceivedRequest r;
  r.method = req.method;
  r.path = req.path;
  r.authorization = req.get_header_value("Authorization");
  r.raw_body = req.body;
  // With exceptions off, unreadable JSON gives a discarded value, which becomes null below. A body
  // of "{x" is thus recorded as null, with "{x" kept in raw_body.
  r.body = req.body.empty() ? json() : json::parse(req.body, nullptr, false);
  if (r.body.is_discarded()) r.body = nullptr;
  std::lock_guard lock(mutex_);
  received_.emplace_back(target, std::move(r));
}

// Sleeps in slices of 5 ms so that stop() can cut a long delay short. The steady clock keeps the
// length right when the system time changes.
void FakeProvider::pause(int ms) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping_ && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void FakeProvider::install_routes() {
  // The target is captured by value because the handlers live on in the server after this function
  // returns. Recording comes before answering, so a test can see a request while its answer is
  // still delayed.
  auto handle = [this](std::string target) {
    return [this, target](const httplib::Request& req, httplib::Response& res) {
      record(req, target);
      answer(req, res, target);
    };
  };
  server_.Post(R"((/v1)?/chat/completions)", handle("chat"));
  server_.Get(R"((/v1)?/models)", handle("models"));
  server_.Get(R"((/v1)?(/auth)?/key)", handle("key"));

  server_.Post("/_control/script", [this](const httplib::Request& req, httplib::Response& res) {
    try {
      json body = json::parse(req.body);
      // A single step is wrapped into a list so that both forms share the loop. A body that is no
      // object at all also lands here, and from_json() then refuses it.
      json steps = body.contains("steps") ? body["steps"] : json::array({body});
      for (const auto& s : steps) script(FakeStep::from_json(s));
      res.set_content(json{{"queued", steps.size()}}.dump(), "application/json");
    } catch (const std::exception& e) {
      res.status = 400;
      res.set_content(json{{"detail", e.what()}}.dump(), "application/json");
    }
  });
  server_.Put("/_control/models", [this](const httplib::Request& req, httplib::Response& res) {
    json body = json::parse(req.body, nullptr, false);
    // Unreadable JSON gives a discarded value, which is not an object, so it gets the same 400 as
    // a wrong shape. The entries of the list are not looked at.
    if (!body.is_object() || !body.contains("data") || !body["data"].is_array()) {
      res.status = 400;
      res.set_content(R"({"detail":"send {\"data\": [...]}"})", "application/json");
      return;
    }
    set_models(body["data"]);
    res.set_content("{}", "application/json");
  });
  server_.Get("/_control/received", [this](const httplib::Request&, httplib::Response& res) {
    json list = json::array();
    for (const auto& r : received()) list.push_back(r.to_json());
    res.set_content(json{{"requests", list}}.dump(), "application/json");
  });
  server_.Post("/_control/reset", [this](const httplib::Request&, httplib::Response& res) {
    reset();
    res.set_content("{}", "application/json");
  });
}

void FakeProvider::answer(const httplib::Request& req, httplib::Response& res,
                          const std::string& target) {
  // The step leaves the queue before the delay begins, so a second request that arrives meanwhile
  // gets the next step.
  std::optional<FakeStep> step = take_step(target);
  if (step && step->delay_ms > 0) pause(step->delay_ms);
  if (step) {
    // Headers are set before the paths split, so failures carry them too, for example a 429 with
    // Retry-After.
    for (const auto& [name, value] : step->headers) res.set_header(name, value);
  }
  if (target == "chat") return answer_chat(req, res, std::move(step));

  // A step with status 200 and no body falls through to the normal answer, so a step can add just
  // a delay or headers to it.
  if (step && (step->body || step->status != 200)) {
    res.status = step->status;
    res.set_content(step->body.value_or(R"({"error":{"message":"scripted failure"}})"),
                    "application/json");
    return;
  }
  if (target == "models") {
    std::lock_guard lock(mutex_);
    res.set_content(json{{"data", models_}}.dump(), "application/json");
    return;
  }
  // Just the key routes get this far. They check that the header is present and accept any value.
  if (req.get_header_value("Authorization").empty()) {
    res.status = 401;
    res.set_content(R"({"error":{"message":"No auth credentials found","code":401}})",
                    "application/json");
    return;
  }
  res.set_content(R"({"data":{"label":"fake key","usage":0,"limit":null,"is_free_tier":false}})",
                  "application/json");
}

void FakeProvider::answer_chat(const httplib::Request& req, httplib::Response& res,
                               std::optional<FakeStep> step) {
  int number;
  {
    // The count rises before the step is looked at, so scripted failures count too: after a
    // scripted 500, the next default reply says "Fake summary 2".
    std::lock_guard lock(mutex_);
    number = ++chat_count_;
  }
  json body = json::parse(req.body, nullptr, false);
  // value() throws on anything but an object, so an unreadable or odd body is replaced by an empty
  // one and the model becomes "unknown".
  if (!body.is_object()) body = json::object();
  const std::string model_name = body.value("model", "unknown");
  const bool stream = body.value("stream", false);

  if (step && (step->body || step->status != 200)) {
    res.status = step->status;
    res.set_content(step->body.value_or(R"({"error":{"message":"scripted failure"}})"),
                    "application/json");
    return;
  }

  ReceivedRequest sent;
  sent.body = body;
  const std::string text = sent.all_text();
  std::string content;
  // Content wins over stream pieces, and both win over the default. When a step has both, the
  // content sets the plain reply and the token estimate, while a streaming request is still sent
  // the stream pieces.
  if (step && step->content) {
    content = *step->content;
  } else if (step && !step->stream.empty()) {
    for (const auto& piece : step->stream) content += piece;
  } else if (text.find("JSON") != std::string::npos) {
    const std::string summary = "Fake summary " + std::to_string(number) +
                                " from fake-ai-provider (model " + model_name + ").";
    content = json{
        {"title", "Fake title " + std::to_string(number)},
        {"summary", summary},
        {"content",
         summary}}.dump();
  } else {
    content = "Fake summary " + std::to_string(number) + " from fake-ai-provider (model " +
              model_name +
              "). The chapter's events, causes and changes of state would be listed here.";
  }
  // The estimate is bytes divided by 4, rounded down but at least 1: 10 bytes give 2 and 3 bytes
  // give 1.
  long long prompt_tokens =
      step && step->prompt_tokens ? *step->prompt_tokens : std::max<long long>(1, text.size() / 4);
  long long completion_tokens = step && step->completion_tokens
                                    ? *step->completion_tokens
                                    : std::max<long long>(1, content.size() / 4);
  if (!stream) {
    res.set_content(completion(model_name, content, prompt_tokens, completion_tokens).dump(),
                    "application/json");
    return;
  }

  // The pieces are shared because the provider below runs after this function has returned.
  auto pieces = std::make_shared<std::vector<std::string>>(
      step && !step->stream.empty() ? step->stream : words_of(content));
  pieces->push_back(
      sse({{"choices",
            json::array({{{"index", 0}, {"delta", json::object()}, {"finish_reason", "stop"}}})}}));
  pieces->push_back(sse(
      {{"choices", json::array()},
       {"usage", {{"prompt_tokens", prompt_tokens}, {"completion_tokens", completion_tokens}}}}));
  pieces->push_back("data: [DONE]\n\n");
  // The 3 stands for the closing events just added: stop, usage and [DONE]. For "Hi you" the list
  // holds 5 entries, of which 2 are text and still need wrapping. Another closing event would have
  // to change this number.
  const size_t text_pieces = pieces->size() - 3;
  for (size_t i = 0; i < text_pieces; ++i) {
    (*pieces)[i] = sse({{"choices", json::array({{{"index", 0},
                                                  {"delta", {{"content", (*pieces)[i]}}},
                                                  {"finish_reason", nullptr}}})}});
  }
  auto next = std::make_shared<size_t>(0);
  const int piece_delay = step ? step->piece_delay_ms : 0;
  // The server calls this again and again, and each call sends one piece until done() ends the
  // stream. The pause comes before every piece but the first, closing events included: 5 pieces at
  // 100 ms wait 4 times, 400 ms in all. A failed write returns false, which ends the stream.
  res.set_chunked_content_provider(
      "text/event-stream", [this, pieces, next, piece_delay](size_t, httplib::DataSink& sink) {
        if (*next >= pieces->size()) {
          sink.done();
          return true;
        }
        if (*next > 0 && piece_delay > 0) pause(piece_delay);
        const std::string& piece = (*pieces)[(*next)++];
        return sink.write(piece.data(), piece.size());
      });
}

}  // namespace tessaly::testing
