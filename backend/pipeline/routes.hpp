#pragma once
#include "ai/ai_service.hpp"
#include "core/http_api.hpp"

namespace tessaly::pipeline {

/// The /api/pipeline/ operations.
void register_routes(core::HttpApi& api, ai::AiService& ai);

}  // namespace tessaly::pipeline
