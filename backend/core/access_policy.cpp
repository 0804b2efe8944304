/*
 * Decides by exact string comparison whether a request's Host, Origin and Authorization headers
 * are acceptable.
 */
#include "core/access_policy.hpp"

#include <fmt/core.h>

#include "core/ids.hpp"

namespace tessaly::core {
namespace {

constexpr int kViteDevPort = 5173;

}  // namespace

bool AccessPolicy::host_allowed(std::string_view host) const {
  // The port is part of the match, so with port 8000 a bare "localhost" is refused.
  return host == fmt::format("localhost:{}", port) || host == fmt::format("127.0.0.1:{}", port);
}

bool AccessPolicy::origin_allowed(std::string_view origin) const {
  for (int allowed_port : {port, kViteDevPort}) {
    if (origin == fmt::format("http://localhost:{}", allowed_port) ||
        origin == fmt::format("http://127.0.0.1:{}", allowed_port))
      return true;
  }
  return origin == "tessaly://app";
}

bool AccessPolicy::authorized(std::string_view authorization_header) const {
  constexpr std::string_view kPrefix = "Bearer ";
  if (!authorization_header.starts_with(kPrefix)) return false;
  // An ordinary comparison could reveal through its timing how much of the token matched.
  return constant_time_equal(std::string(authorization_header.substr(kPrefix.size())), token);
}

}  // namespace tessaly::core
