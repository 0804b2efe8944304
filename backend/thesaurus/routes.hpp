#pragma once
#include "core/http_api.hpp"
#include "thesaurus/thesaurus.hpp"

namespace tessaly::thesaurus {

/// GET /api/words: `rel_syn` (synonyms) or `ml` (related words that are not synonyms), with
/// `max` and `language`; a JSON list of {"word": …}, empty when nothing is known, 404 when no
/// thesaurus is installed for the language.
void register_routes(core::HttpApi& api, ThesaurusShelf& shelf);

}  // namespace tessaly::thesaurus
