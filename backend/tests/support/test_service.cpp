/*
 * Runs the service inside the test process: the constructor registers the routes, binds a port and
 * listens on a second thread, and the destructor stops and joins it. The request helpers each open
 * a new client, send the session token and turn the answer into a Reply.
 */
#include "support/test_service.hpp"

#include <stdexcept>

namespace tessaly::testing {
namespace {

Reply to_reply(const httplib::Result& result) {
  if (!result) throw std::runtime_error("the test service did not answer");
  Reply reply;
  reply.status = result->status;
  // With exceptions off, a body that isn't JSON becomes a discarded value, so the status can still
  // be checked and detail() gives "".
  reply.body = json::parse(result->body, nullptr, false);
  return reply;
}

}  // namespace

TestService::TestService(const std::function<void(core::ServerOptions&)>& adjust) {
  // home_ is declared before services_, so HOME already points at the temporary directory here.
  services_ = app::make_services();
  core::ServerOptions options{.port = 0, .token = kToken, .ui_dir = std::nullopt};
  if (adjust) adjust(options);
  api_ = std::make_unique<core::HttpApi>(std::move(options));
  app::register_routes(*api_, *services_);
  port_ = api_->bind();
  if (port_ == 0) throw std::runtime_error("could not bind the test service");
  thread_ = std::thread([this] { api_->listen(); });
  // stop() before the accept loop runs would be lost; wait until it answers.
  auto client = raw_client();
  // Tries up to 500 times with 2 ms pauses. Whatever status comes back counts as an answer.
  for (int i = 0; i < 500 && !client.Get("/health"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TestService::~TestService() {
  // Makes listen() return; without it the join would wait forever.
  api_->stop();
  if (thread_.joinable()) thread_.join();
}

httplib::Client TestService::raw_client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(30, 0);
  return client;
}

httplib::Headers TestService::auth_headers() const {
  return {{"Authorization", std::string("Bearer ") + kToken}};
}

Reply TestService::get(const std::string& path, const httplib::Params& params) {
  auto client = raw_client();
  return to_reply(client.Get(path, params, auth_headers()));
}

Reply TestService::del(const std::string& path, const httplib::Params& params) {
  auto client = raw_client();
  // The parameters go into the path as a query string, and no "?" is added when there are none.
  std::string query = params.empty() ? "" : "?" + httplib::detail::params_to_query_str(params);
  return to_reply(client.Delete(path + query, auth_headers()));
}

Reply TestService::post(const std::string& path, const json& body) {
  auto client = raw_client();
  return to_reply(client.Post(path, auth_headers(), body.dump(), "application/json"));
}

Reply TestService::put(const std::string& path, const json& body) {
  auto client = raw_client();
  return to_reply(client.Put(path, auth_headers(), body.dump(), "application/json"));
}

}  // namespace tessaly::testing
