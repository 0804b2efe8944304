#pragma once
#include "core/http_api.hpp"
#include "documents/routes.hpp"

namespace tessaly::documents {

/// GET and POST /api/documents/outline: the planning form over notes/outline.md.
void register_outline_routes(core::HttpApi& api, const SavedHook& on_saved);

}  // namespace tessaly::documents
