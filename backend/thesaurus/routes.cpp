/*
 * Serves /api/words: it reads the limit, finds the thesaurus for the language, then answers with
 * synonyms for rel_syn or related words for ml. Bad input and a missing thesaurus are thrown as
 * API errors from the helpers.
 */
#include "thesaurus/routes.hpp"

#include <charconv>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/system_language.hpp"

namespace tessaly::thesaurus {
namespace {

constexpr size_t kMaxWords = 100;

size_t max_query(const core::ApiRequest& req) {
  auto text = req.query_optional("max");
  if (!text) return 10;
  long long value = 0;
  // The number must use up the whole text: "12x" stops early and "" has no digits, so both are
  // refused, as is a value too large for long long.
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value < 0)
    throw core::bad_request("'max' must be a whole number of words.");
  // The sign was checked above, so the cast can't wrap. "500" becomes 100, and "0" stays 0.
  return std::min(static_cast<size_t>(value), kMaxWords);
}

nlohmann::json word_list(const std::vector<std::string>& words) {
  // Starting from array() makes an empty list come out as [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& word : words) list.push_back({{"word", word}});
  return list;
}

/// The thesaurus of the `language` asked for (the system's when absent); 404 saying so plainly
/// when none is installed.
Thesaurus& thesaurus_for(const core::ApiRequest& req, ThesaurusShelf& shelf) {
  std::string language = req.query_optional("language").value_or(core::system_language());
  if (!core::is_language_code(language))
    throw core::bad_request("The language must be a tag such as en_US or es_ES.");
  if (Thesaurus* found = shelf.for_language(language)) return *found;
  throw core::not_found(fmt::format(
      "No thesaurus is installed for {}. Install the system's MyThes thesaurus for that "
      "language (on Debian, a mythes-* package).",
      language));
}

}  // namespace

// The handler keeps a reference to shelf, so the shelf must outlive the api.
void register_routes(core::HttpApi& api, ThesaurusShelf& shelf) {
  api.get("/api/words", [&shelf](const core::ApiRequest& req) {
    size_t max = max_query(req);
    Thesaurus& thesaurus = thesaurus_for(req, shelf);
    // When both parameters are sent, rel_syn wins.
    if (auto word = req.query_optional("rel_syn")) return word_list(thesaurus.synonyms(*word, max));
    if (auto word = req.query_optional("ml")) return word_list(thesaurus.related(*word, max));
    throw core::unprocessable("The query parameter 'rel_syn' or 'ml' is required.");
  });
}

}  // namespace tessaly::thesaurus
