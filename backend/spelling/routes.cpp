/*
 * Registers the JSON endpoints for spell checking and for the word lists. Handlers check their
 * input, then pass it to the shared SpellCheckers or to the word list functions. The check route
 * reports what the dictionary alone does not know; the project, personal and story words come from
 * the words route and are not subtracted here. The handlers hold `checkers` by reference, so it
 * has to outlive the API.
 */
#include "spelling/routes.hpp"

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/system_language.hpp"
#include "projects/project_meta.hpp"
#include "spelling/hunspell_files.hpp"
#include "spelling/story_names.hpp"
#include "spelling/word_lists.hpp"

namespace tessaly::spelling {
namespace {

using core::ApiRequest;
using nlohmann::json;

constexpr size_t kMaxCheckedWords = 5000;
constexpr size_t kMaxSuggestions = 6;

json word_lists(const fs::path& root) {
  return {{"language", projects::read_meta(root).language},
          {"project", read_word_list(project_dictionary(root))},
          {"personal", read_word_list(personal_dictionary())},
          {"names", story_names(root)}};
}

/// The list file a change names: the project's or the author's own.
fs::path chosen_list(const json& body, const fs::path& root) {
  // An unknown name is refused rather than mapped to a default, so a word cannot land in a list
  // the caller did not choose.
  std::string dictionary = core::require_string(body, "dictionary");
  if (dictionary == "project") return project_dictionary(root);
  if (dictionary == "personal") return personal_dictionary();
  throw core::bad_request("'dictionary' must be \"project\" or \"personal\".");
}

std::string checked_language(const json& body) {
  std::string language = core::require_string(body, "language");
  // Without this check a malformed tag would get nullopt from find_dictionary() and be reported as
  // a dictionary that is not installed.
  if (!core::is_language_code(language))
    throw core::bad_request("The language must be a tag such as en_US or es_ES.");
  return language;
}

}  // namespace

void register_routes(core::HttpApi& api, SpellCheckers& checkers) {
  api.get("/api/spelling/languages", [](const ApiRequest&) {
    return json{{"languages", installed_languages()}, {"system", core::system_language()}};
  });

  api.post("/api/spelling/check", [&checkers](const ApiRequest& req) {
    std::string language = checked_language(req.body());
    auto words = core::optional_string_list(req.body(), "words");
    if (!words) throw core::unprocessable("The field 'words' is required.");
    // Repeats count towards the limit: 5,001 copies of one word are refused.
    if (words->size() > kMaxCheckedWords)
      throw core::bad_request("At most 5,000 words can be checked at once.");
    // The reply holds the trimmed words, and one bad entry, such as "two words", fails the whole
    // request.
    for (auto& word : *words) word = checked_word(word);
    return json{{"misspelled", checkers.misspelled(language, *words)}};
  });

  api.post("/api/spelling/suggest", [&checkers](const ApiRequest& req) {
    std::string language = checked_language(req.body());
    std::string word = checked_word(core::require_string(req.body(), "word"));
    auto suggestions = checkers.suggestions(language, word, kMaxSuggestions);
    // A misspelled word may have no suggestions, so the flag is asked for separately instead of
    // being read from an empty list.
    bool misspelled = !checkers.misspelled(language, {word}).empty();
    return json{{"misspelled", misspelled}, {"suggestions", suggestions}};
  });

  api.get("/api/spelling/words", [](const ApiRequest& req) {
    return word_lists(projects::require_project(req.query("project_path")));
  });

  api.post("/api/spelling/words", [](const ApiRequest& req) {
    // The project is needed even for a change to the personal list, because the reply also holds
    // the project's words and names.
    fs::path root = projects::require_project(core::require_string(req.body(), "project_path"));
    std::string word = core::require_string(req.body(), "word");
    // The word goes on as it came: add_word() runs checked_word() itself.
    add_word(chosen_list(req.body(), root), word);
    return word_lists(root);
  });

  api.post("/api/spelling/words/remove", [](const ApiRequest& req) {
    fs::path root = projects::require_project(core::require_string(req.body(), "project_path"));
    std::string word = core::require_string(req.body(), "word");
    remove_word(chosen_list(req.body(), root), word);
    return word_lists(root);
  });
}

}  // namespace tessaly::spelling
