#pragma once
// The HTTP edge: cpp-httplib wiring, the access checks, and the one error shape {"detail": ...}.
// Domains register thin handlers that take an ApiRequest and return JSON.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_text.hpp"
#include "core/read_deadlines.hpp"

namespace tessaly::core {

using nlohmann::json;

class ApiRequest {
 public:
  ApiRequest(const httplib::Request& raw, json body, int server_port,
             const std::atomic<bool>* stopping = nullptr)
      : raw_(raw), body_(std::move(body)), server_port_(server_port), stopping_(stopping) {}

  /// The JSON object of a POST or PUT (empty object for other methods).
  const json& body() const { return body_; }
  /// A required query parameter (422 when absent, 400 when not UTF-8 text).
  std::string query(const std::string& key) const;
  std::optional<std::string> query_optional(const std::string& key) const;
  /// A capture group of the route pattern, counted from 1 (400 when not UTF-8 text).
  std::string path_part(size_t index) const;
  /// True once the caller has hung up or the service is stopping; long AI calls poll it to stop
  /// early.
  bool caller_gone() const;

 private:
  const httplib::Request& raw_;
  json body_;
  int server_port_;
  const std::atomic<bool>* stopping_;
};

using ApiHandler = std::function<json(const ApiRequest&)>;
/// A handler whose reply is large enough to be written as text straight away (json_text.hpp).
using ApiTextHandler = std::function<JsonText(const ApiRequest&)>;

struct ServerOptions {
  int port = 8000;  // 0 picks a free port (tests)
  std::string token;
  std::optional<std::filesystem::path> ui_dir;
  size_t max_body_bytes = 64u << 20;
  /// How long a connection may take to send a request's line and headers, and then its body.
  std::chrono::milliseconds header_deadline{10'000};
  std::chrono::milliseconds body_deadline{60'000};
};

/// One registered operation: its method and path pattern (a regular expression).
struct Route {
  std::string method;
  std::string pattern;
};

class HttpApi {
 public:
  explicit HttpApi(ServerOptions options);
  HttpApi(const HttpApi&) = delete;
  HttpApi& operator=(const HttpApi&) = delete;
  ~HttpApi();

  void get(const std::string& pattern, ApiHandler handler);
  void post(const std::string& pattern, ApiHandler handler);
  void put(const std::string& pattern, ApiHandler handler);
  void del(const std::string& pattern, ApiHandler handler);
  void post_text(const std::string& pattern, ApiTextHandler handler);

  /// Every operation registered through get/post/put/del/post_text, in registration order.
  const std::vector<Route>& routes() const { return routes_; }

  /// Binds 127.0.0.1 and returns the port (0 on failure, as when another process holds it; the
  /// port is never shared). Call before listen().
  int bind();
  /// Serves until stop(); returns false when serving failed.
  bool listen();
  /// Ends serving: calls in flight see their caller gone, so AI calls stop instead of being
  /// waited out. Safe from a signal handler.
  void stop();
  int port() const { return options_.port; }

 private:
  httplib::Server::Handler wrap(ApiTextHandler handler, bool has_body);
  static ApiTextHandler written(ApiHandler handler);
  void install_policies();

  ServerOptions options_;
  std::vector<Route> routes_;
  ReadDeadlines deadlines_;
  httplib::Server server_;
  std::atomic<bool> stopping_{false};
};

}  // namespace tessaly::core
