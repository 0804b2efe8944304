#pragma once
#include "core/http_api.hpp"
#include "search/search_service.hpp"

namespace tessaly::search {

/// POST /api/search/find, /api/search/replace and /api/search/restore.
void register_routes(core::HttpApi& api, SearchService& service);

}  // namespace tessaly::search
