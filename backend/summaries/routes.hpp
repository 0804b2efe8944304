#pragma once
#include "ai/ai_service.hpp"
#include "core/http_api.hpp"

namespace tessaly::summaries {

/// The stored summaries under /api/documents/ and their drafting under /api/ai/.
void register_routes(core::HttpApi& api, ai::AiService& ai);

}  // namespace tessaly::summaries
