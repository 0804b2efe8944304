// The tessaly://app/ scheme: the packed interface files, served from the host's own resources.
#pragma once

#include <webkit2/webkit2.h>

namespace tessaly::host {

inline constexpr const char* app_scheme = "tessaly";
inline constexpr const char* app_start_uri = "tessaly://app/index.html";

/// Registers the scheme on `context` as secure and CORS-enabled.
void register_app_scheme(WebKitWebContext* context);

}  // namespace tessaly::host
