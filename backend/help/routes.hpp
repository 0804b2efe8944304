#pragma once
#include "ai/ai_service.hpp"
#include "core/http_api.hpp"

namespace tessaly::help {

/// POST /api/help/chat.
void register_routes(core::HttpApi& api, ai::AiService& ai);

}  // namespace tessaly::help
