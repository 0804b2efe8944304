#pragma once
#include "core/http_api.hpp"

namespace tessaly::ai {

class AiService;

/// The model list, and the provider checks and catalogue under /api/settings.
void register_routes(core::HttpApi& api, AiService& ai);

}  // namespace tessaly::ai
