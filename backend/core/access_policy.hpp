#pragma once
// Who may talk to the local service: the Host, Origin and token checks, as plain functions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::core {

struct AccessPolicy {
  int port = 8000;
  std::string token;

  /// Only localhost:PORT and 127.0.0.1:PORT (stops DNS rebinding).
  bool host_allowed(std::string_view host) const;
  /// The app's own origins: the host's scheme, same-origin browser mode and the Vite dev server.
  bool origin_allowed(std::string_view origin) const;
  /// "Bearer <token>" in constant time.
  bool authorized(std::string_view authorization_header) const;
};

}  // namespace tessaly::core
