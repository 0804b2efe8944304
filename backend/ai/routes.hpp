#pragma once
#include "core/http_api.hpp"

namespace tessaly::ai {

class AiService;

/// The model list, the provider checks and catalogue under /api/settings, and the summary drafts.
void register_routes(core::HttpApi& api, AiService& ai);

}  // namespace tessaly::ai
