#include "thesaurus/routes.hpp"

#include <charconv>

#include "core/error.hpp"

namespace tessaly::thesaurus {
namespace {

constexpr size_t kMaxWords = 100;

size_t max_query(const core::ApiRequest& req) {
  auto text = req.query_optional("max");
  if (!text) return 10;
  long long value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value < 0)
    throw core::bad_request("'max' must be a whole number of words.");
  return std::min(static_cast<size_t>(value), kMaxWords);
}

nlohmann::json word_list(const std::vector<std::string>& words) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& word : words) list.push_back({{"word", word}});
  return list;
}

}  // namespace

void register_routes(core::HttpApi& api, Thesaurus& thesaurus) {
  api.get("/api/words", [&thesaurus](const core::ApiRequest& req) {
    size_t max = max_query(req);
    if (auto word = req.query_optional("rel_syn")) return word_list(thesaurus.synonyms(*word, max));
    if (auto word = req.query_optional("ml")) return word_list(thesaurus.related(*word, max));
    throw core::unprocessable("The query parameter 'rel_syn' or 'ml' is required.");
  });
}

}  // namespace tessaly::thesaurus
