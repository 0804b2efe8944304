#pragma once
#include "core/http_api.hpp"

namespace tessaly::exports {

/// POST /api/export/full-manuscript and /api/export/snapshot.
void register_routes(core::HttpApi& api);

}  // namespace tessaly::exports
