/*
 * Serves a JSON API over a loopback HTTP server. A request first meets the pre-routing checks on
 * address length, Host, Origin, session token and content type, which answer refusals themselves.
 * What passes reaches a registered handler inside wrap(), which parses the body and turns the
 * handler's result or exception into the response. The read deadlines are told when headers
 * arrive, when handling starts and when the answer has gone out. bind() must settle the port
 * before listen(), and stop() raises a flag that running handlers see through
 * ApiRequest::caller_gone().
 */
#include "core/http_api.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <fstream>

#include <fmt/core.h>

#include "core/access_policy.hpp"
#include "core/elastic_pool.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/json_text.hpp"
#include "core/log.hpp"
#include "core/sockets.hpp"
#include "core/text.hpp"

namespace tessaly::core {
namespace {

constexpr const char* kJson = "application/json";
constexpr size_t kMaxWorkers = 256;  // one per open connection; AI calls hold theirs a long time
constexpr size_t kMaxPathBytes = 2048;

// Details given here are fixed texts; dump() would throw on one that is not valid UTF-8.
void send_detail(httplib::Response& res, int status, std::string_view detail) {
  res.status = status;
  res.set_content(json{{"detail", detail}}.dump(), kJson);
}

// The slash matters: "/api/x" and "/api" count, while "/apiary" does not and so needs no token.
bool is_api_path(const std::string& path) { return path.starts_with("/api/") || path == "/api"; }

/// Only SO_REUSEADDR (a restart may bind while old connections linger): never SO_REUSEPORT,
/// which would let another program listen on the same port and receive the author's requests.
void listening_socket_options(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::string checked_text(std::string value, std::string_view what) {
  if (!valid_utf8(value)) throw bad_request(fmt::format("The {} is not valid UTF-8 text.", what));
  return value;
}

}  // namespace

// A parameter that is present but empty ("?q=") is returned as an empty text; the 422 is for
// absence alone.
std::string ApiRequest::query(const std::string& key) const {
  auto value = query_optional(key);
  if (!value) throw unprocessable(fmt::format("The query parameter '{}' is required.", key));
  return *value;
}

std::optional<std::string> ApiRequest::query_optional(const std::string& key) const {
  // Reported before the presence check, so a test observer learns of the parameter even when the
  // request lacks it.
  testing::observe_field(key, "query");
  if (!raw_.has_param(key)) return std::nullopt;
  return checked_text(raw_.get_param_value(key), fmt::format("query parameter '{}'", key));
}

std::string ApiRequest::path_part(size_t index) const {
  // Entry 0 is the whole matched path. An index past the last group gives an empty text, not an
  // error.
  if (index >= raw_.matches.size()) return {};
  return checked_text(raw_.matches[index], "address");
}

bool ApiRequest::caller_gone() const {
  if (stopping_ && stopping_->load()) return true;
  // The connection is looked up again by the caller's address and port on each call; not finding
  // it counts as the caller having gone.
  int fd = find_accepted_socket(server_port_, raw_.remote_addr, raw_.remote_port);
  if (fd < 0) return true;
  pollfd probe{fd, POLLRDHUP, 0};
  // The zero timeout makes this a glance that does not wait. A poll that fails or reports nothing
  // means the caller is taken to be still there.
  return ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// options_ is declared before deadlines_ in the class, so it is already filled when the deadlines
// are read from it; the moved-from parameter must not be used here.
HttpApi::HttpApi(ServerOptions options)
    : options_(std::move(options)), deadlines_(options_.header_deadline, options_.body_deadline) {
  server_.new_task_queue = [] { return new ElasticPool(kMaxWorkers); };
  server_.set_socket_options(listening_socket_options);
  server_.set_tcp_nodelay(true);
  // In seconds. An idle connection holds a worker, so it is let go soon.
  server_.set_keep_alive_timeout(1);
  server_.set_payload_max_length(options_.max_body_bytes);
  install_policies();
}

HttpApi::~HttpApi() { stop(); }

void HttpApi::install_policies() {
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string length = req.get_header_value("Content-Length");
    // A chunked body comes without Content-Length, so Transfer-Encoding counts as well.
    const bool has_body = (!length.empty() && length != "0") || req.has_header("Transfer-Encoding");
    // Comes before the first refusal, so that refused requests are recorded too.
    deadlines_.headers_read(req, has_body);
    if (req.path.size() > kMaxPathBytes) {
      send_detail(res, 414, "The address is too long.");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Brotli at maximum quality costs seconds on large scripts; plain text over loopback is faster.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");

    // Built for each request because bind() may replace port 0 with the picked port after this
    // handler was installed.
    AccessPolicy policy{options_.port, options_.token};
    if (!policy.host_allowed(req.get_header_value("Host"))) {
      send_detail(res, 403, "This service only answers requests addressed to localhost.");
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string origin = req.get_header_value("Origin");
    // A request without an Origin skips this block and is judged by its Host and token.
    if (!origin.empty()) {
      if (!policy.origin_allowed(origin)) {
        send_detail(res, 403, "Requests from this origin are not allowed.");
        return httplib::Server::HandlerResponse::Handled;
      }
      // The caller's own origin is echoed, and Vary keeps a cache from handing this reply to
      // another origin.
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
    }
    // A browser's preflight carries no Authorization header, so it has to be answered before the
    // token check below.
    if (req.method == "OPTIONS") {
      res.status = 204;
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
      res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization");
      res.set_header("Access-Control-Max-Age", "600");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Paths outside the API, such as /health and the page's files, go on to routing without a
    // token.
    if (!is_api_path(req.path)) return httplib::Server::HandlerResponse::Unhandled;
    if (!policy.authorized(req.get_header_value("Authorization"))) {
      send_detail(res, 401,
                  "Missing or wrong session token. Reopen Tessaly from its window or the address "
                  "it printed.");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A POST without a body needs no content type, which matches wrap() giving its handler an
    // empty object. The prefix test lets "application/json; charset=utf-8" through.
    if ((req.method == "POST" || req.method == "PUT") && has_body &&
        !req.get_header_value("Content-Type").starts_with(kJson)) {
      send_detail(res, 415, "The request body must be sent as application/json.");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // Runs for every status >= 400: fill the body only when a handler left it empty.
  server_.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    switch (res.status) {
      case 404:
        send_detail(res, 404, is_api_path(req.path) ? "No such operation." : "Not found.");
        break;
      // The library sets this status when a body exceeds max_body_bytes.
      case 413:
        send_detail(res, 413, "The request is too large.");
        break;
      case 400:
        send_detail(res, 400, "The request could not be read.");
        break;
      default:
        send_detail(res, res.status, "The request failed.");
    }
  });

  // The library calls the logger after writing the response, which is when the request is over for
  // the deadlines.
  server_.set_logger(
      [this](const httplib::Request& req, const httplib::Response&) { deadlines_.answered(req); });

  // Covers handlers registered without wrap(), such as the page route; wrap() deals with its own
  // exceptions.
  server_.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        log_error("unhandled failure in {} {}", req.method, req.path);
        send_detail(res, 500, "Something went wrong inside Tessaly. See the backend log.");
      });

  server_.Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"status":"ok"})", kJson);
  });

  if (options_.ui_dir) {
    // Mounted files are tried before routes, so the pattern below sees "/settings" when no such
    // file exists. /health was registered earlier and wins over it.
    server_.set_mount_point("/", options_.ui_dir->string());
    // Client-side routes: any other non-API GET gets the page itself.
    server_.Get(R"(/(?!api/).*)", [dir = *options_.ui_dir](const httplib::Request&,
                                                           httplib::Response& res) {
      // Read on each request, so a replaced page is served without a restart.
      std::ifstream in(dir / "index.html", std::ios::binary);
      if (!in) return send_detail(res, 404, "The interface files were not found.");
      std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      res.set_content(page, "text/html");
    });
  }
}

// Turns a JSON handler into a text one so that wrap() has a single kind to run. The dump happens
// inside wrap()'s try block, so a failure there also becomes a 500.
ApiTextHandler HttpApi::written(ApiHandler handler) {
  return [handler = std::move(handler)](const ApiRequest& req) {
    return JsonText{dump_json(handler(req))};
  };
}

// With has_body false, as for GET and DELETE, a body that was sent is ignored and the handler sees
// an empty object.
httplib::Server::Handler HttpApi::wrap(ApiTextHandler handler, bool has_body) {
  return [this, handler = std::move(handler), has_body](const httplib::Request& req,
                                                        httplib::Response& res) {
    deadlines_.handling(req);
    try {
      // An operation without inputs may be posted with no body at all.
      json body = has_body && !req.body.empty() ? parse_object_body(req.body) : json::object();
      // The port is read at call time, so caller_gone() searches with the one bind() settled on.
      JsonText reply = handler(ApiRequest(req, std::move(body), options_.port, &stopping_));
      res.status = 200;
      // Moved, not copied: a reply may hold a whole chapter.
      res.body = std::move(reply.text);
      res.set_header("Content-Type", kJson);
    } catch (const ApiError& error) {
      // Refusals below 500 are ordinary answers and leave no log line.
      if (error.status() >= 500) log_error("{} {}: {}", req.method, req.path, error.detail());
      json body = error.members();
      // Set after members() is copied, so it replaces a member of the same name.
      body["detail"] = error.detail();
      res.status = error.status();
      res.set_content(dump_json(body), kJson);
    } catch (const std::exception& error) {
      log_error("{} {} failed: {}", req.method, req.path, error.what());
      send_detail(res, 500, "Something went wrong inside Tessaly. See the backend log.");
    } catch (...) {
      log_error("{} {} failed with an unknown error", req.method, req.path);
      send_detail(res, 500, "Something went wrong inside Tessaly. See the backend log.");
    }
  };
}

void HttpApi::get(const std::string& pattern, ApiHandler handler) {
  routes_.push_back({"GET", pattern});
  server_.Get(pattern, wrap(written(std::move(handler)), false));
}
void HttpApi::post(const std::string& pattern, ApiHandler handler) {
  routes_.push_back({"POST", pattern});
  server_.Post(pattern, wrap(written(std::move(handler)), true));
}
void HttpApi::put(const std::string& pattern, ApiHandler handler) {
  routes_.push_back({"PUT", pattern});
  server_.Put(pattern, wrap(written(std::move(handler)), true));
}
void HttpApi::del(const std::string& pattern, ApiHandler handler) {
  routes_.push_back({"DELETE", pattern});
  server_.Delete(pattern, wrap(written(std::move(handler)), false));
}

void HttpApi::post_text(const std::string& pattern, ApiTextHandler handler) {
  routes_.push_back({"POST", pattern});
  server_.Post(pattern, wrap(std::move(handler), true));
}

int HttpApi::bind() {
  if (options_.port == 0) {
    // Stored as well as returned: the access policy, the deadlines and caller_gone() all need the
    // real port. A negative result from the library becomes 0.
    options_.port = server_.bind_to_any_port("127.0.0.1");
    return options_.port > 0 ? options_.port : 0;
  }
  return server_.bind_to_port("127.0.0.1", options_.port) ? options_.port : 0;
}

bool HttpApi::listen() {
  // Needs the settled port, hence after bind(); stopped again once serving has ended, whether or
  // not it succeeded.
  deadlines_.start(options_.port);
  bool served = server_.listen_after_bind();
  deadlines_.stop();
  return served;
}

void HttpApi::stop() {
  // Raised before the server is stopped, so that handlers polling caller_gone() can finish early.
  stopping_ = true;
  if (server_.is_running()) server_.stop();
}

}  // namespace tessaly::core
