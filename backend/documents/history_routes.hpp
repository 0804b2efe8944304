#pragma once
#include "core/http_api.hpp"

namespace tessaly::documents {

/// /api/documents/version, /history, /history-version and /history-usage.
void register_history_routes(core::HttpApi& api);

}  // namespace tessaly::documents
