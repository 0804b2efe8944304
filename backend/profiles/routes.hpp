#pragma once
#include "core/http_api.hpp"

namespace tessaly::ai {
class AiService;
}

namespace tessaly::profiles {

/// The profile operations (/api/profiles/…) and the profile AI tools (/api/ai/…).
void register_routes(core::HttpApi& api, ai::AiService& ai);

}  // namespace tessaly::profiles
