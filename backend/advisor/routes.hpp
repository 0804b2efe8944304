#pragma once
#include "ai/ai_service.hpp"
#include "core/http_api.hpp"

namespace tessaly::advisor {

/// The Smart Advisor's passes (/api/ai/editor-pass) and suggestion revision
/// (/api/ai/revise-suggestion).
void register_routes(core::HttpApi& api, ai::AiService& ai);

}  // namespace tessaly::advisor
