#pragma once
#include "core/http_api.hpp"
#include "spelling/spell_checkers.hpp"

namespace tessaly::spelling {

/// GET  /api/spelling/languages: the installed Hunspell languages and the system's own.
/// POST /api/spelling/check: `language`, `words` (at most 5,000); the ones the dictionary does not
///      know, as `misspelled`.
/// POST /api/spelling/suggest: `language`, `word`; `misspelled` and `suggestions` (at most 6).
/// GET  /api/spelling/words?project_path=: the project's language, its own words, the personal
///      words and the story's names.
/// POST /api/spelling/words and /api/spelling/words/remove: `project_path`, `word`, `dictionary`
///      ("project" or "personal"); reply as the GET.
void register_routes(core::HttpApi& api, SpellCheckers& checkers);

}  // namespace tessaly::spelling
