#pragma once
#include "core/http_api.hpp"

namespace tessaly::documents {

/// /api/documents/* (chapters, notes, summaries) and /api/ai/split-chapter-scenes.
void register_routes(core::HttpApi& api);

}  // namespace tessaly::documents
