#pragma once
#include "core/http_api.hpp"
#include "thesaurus/thesaurus.hpp"

namespace tessaly::thesaurus {

/// GET /api/words: `rel_syn` (synonyms) or `ml` (related words), with `max`; a JSON list of
/// {"word": …}, empty when nothing is known.
void register_routes(core::HttpApi& api, Thesaurus& thesaurus);

}  // namespace tessaly::thesaurus
