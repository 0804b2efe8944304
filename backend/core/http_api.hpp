#pragma once
// The HTTP edge: cpp-httplib wiring, the access checks, and the one error shape {"detail": ...}.
// Domains register thin handlers that take an ApiRequest and return JSON.
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tessaly::core {

using nlohmann::json;

class ApiRequest {
 public:
  ApiRequest(const httplib::Request& raw, json body) : raw_(raw), body_(std::move(body)) {}

  /// The JSON object of a POST or PUT (empty object for other methods).
  const json& body() const { return body_; }
  /// A required query parameter (422 when absent).
  std::string query(const std::string& key) const;
  std::optional<std::string> query_optional(const std::string& key) const;
  /// A capture group of the route pattern, counted from 1.
  std::string path_part(size_t index) const;
  /// True once the caller has hung up; long AI calls poll it to stop early.
  bool caller_gone() const;

 private:
  const httplib::Request& raw_;
  json body_;
};

using ApiHandler = std::function<json(const ApiRequest&)>;

struct ServerOptions {
  int port = 8000;  // 0 picks a free port (tests)
  std::string token;
  std::optional<std::filesystem::path> ui_dir;
  size_t max_body_bytes = 64u << 20;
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

  /// Binds 127.0.0.1 and returns the port (0 on failure). Call before listen().
  int bind();
  /// Serves until stop(); returns false when serving failed.
  bool listen();
  void stop();
  int port() const { return options_.port; }

 private:
  httplib::Server::Handler wrap(ApiHandler handler, bool has_body);
  void install_policies();

  ServerOptions options_;
  httplib::Server server_;
};

}  // namespace tessaly::core
