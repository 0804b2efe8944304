#pragma once
// The whole service on an ephemeral port in a throwaway HOME, and a client that speaks to it
// the way the interface does (token, JSON).
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "core/http_api.hpp"
#include "support/temp_home.hpp"

namespace tessaly::testing {

using nlohmann::json;

struct Reply {
  int status = 0;
  json body;
  std::string detail() const { return body.is_object() ? body.value("detail", "") : ""; }
};

class TestService {
 public:
  static constexpr const char* kToken = "test-session-token-0123456789abcdef0123456789";

  /// `adjust` may change the server's options (deadlines) before it starts.
  explicit TestService(const std::function<void(core::ServerOptions&)>& adjust = {});
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;
  ~TestService();

  const TempHome& home() const { return home_; }
  app::Services& services() { return *services_; }
  int port() const { return port_; }

  Reply get(const std::string& path, const httplib::Params& params = {});
  Reply del(const std::string& path, const httplib::Params& params = {});
  Reply post(const std::string& path, const json& body);
  Reply put(const std::string& path, const json& body);
  /// A client with no headers preset, for requests that break the rules on purpose.
  httplib::Client raw_client() const;
  httplib::Headers auth_headers() const;

 private:
  TempHome home_;
  std::unique_ptr<app::Services> services_;
  std::unique_ptr<core::HttpApi> api_;
  std::thread thread_;
  int port_ = 0;
};

/// True when `part` occurs in `text`.
inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace tessaly::testing
