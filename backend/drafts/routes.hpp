#pragma once
#include "core/http_api.hpp"

namespace tessaly::drafts {

/// /api/drafts: keep, discard and list the unsaved text of a project's documents.
void register_routes(core::HttpApi& api);

}  // namespace tessaly::drafts
