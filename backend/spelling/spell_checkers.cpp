/*
 * Tells which words a Hunspell dictionary does not know and what it suggests instead, converting
 * to and from the dictionary's encoding. open() finds or creates a checker under the map's mutex;
 * the caller then locks that checker's own mutex, so different dictionaries work side by side
 * while requests for the same one wait in turn. Checkers are never taken out of the map, so the
 * reference from open() stays valid after its lock is released.
 */
#include "spelling/spell_checkers.hpp"

#include <unordered_set>

#include <fmt/core.h>
#include <hunspell/hunspell.hxx>

#include "core/error.hpp"
#include "core/text.hpp"
#include "spelling/hunspell_files.hpp"

namespace tessaly::spelling {

namespace fs = std::filesystem;

struct SpellCheckers::Checker {
  std::mutex mutex;
  std::unique_ptr<Hunspell> hunspell;
  bool utf8 = true;

  /// The word in the dictionary's encoding; nullopt when it cannot be written there.
  std::optional<std::string> encoded(std::string_view word) const {
    if (utf8) return std::string(word);
    return core::utf8_to_latin1(word);
  }
  std::string decoded(const std::string& word) const {
    return utf8 ? word : core::latin1_to_utf8(word);
  }
  // The caller must already hold `mutex`; locking it here as well would deadlock.
  bool knows(std::string_view word) {
    auto text = encoded(word);
    if (!text) return true;  // letters this dictionary cannot hold are not its to judge
    if (hunspell->spell(*text)) return true;
    // Typographic apostrophes ("couldn’t") where the dictionary has straight ones.
    std::string straight = *text;
    // U+2019 is three bytes in UTF-8, hence the 3. A word without one stays equal to *text and is
    // not looked up a second time.
    for (size_t at = straight.find("\u2019"); at != std::string::npos; at = straight.find("\u2019", at))
      straight.replace(at, 3, "'");
    return straight != *text && hunspell->spell(straight);
  }
};

SpellCheckers::SpellCheckers() = default;
SpellCheckers::~SpellCheckers() = default;

SpellCheckers::Checker& SpellCheckers::open(std::string_view language) {
  auto files = find_dictionary(language);
  if (!files)
    throw core::not_found(fmt::format(
        "No spelling dictionary is installed for {}. Install the system's Hunspell dictionary "
        "for that language (on Debian, a hunspell-* package).",
        language));
  // Debian links one dictionary under many regions (es_MX → es_ES): each is opened once.
  std::error_code ec;
  auto real = fs::canonical(files->aff, ec);
  // If the path cannot be resolved, the unresolved one is the key; at worst the same dictionary is
  // opened twice.
  const std::string key = ec ? files->aff.string() : real.string();
  // Held while the dictionary loads, so two first requests for it do not both load it.
  std::lock_guard lock(mutex_);
  auto found = open_.find(key);
  if (found != open_.end()) return *found->second;
  auto checker = std::make_unique<Checker>();
  checker->hunspell = std::make_unique<Hunspell>(files->aff.c_str(), files->dic.c_str());
  checker->utf8 = checker->hunspell->get_dict_encoding() == "UTF-8";
  return *(open_[key] = std::move(checker));
}

std::vector<std::string> SpellCheckers::misspelled(std::string_view language,
                                                   const std::vector<std::string>& words) {
  Checker& checker = open(language);
  std::lock_guard lock(checker.mutex);
  std::vector<std::string> unknown;
  // The views point into `words`, which outlives the set. A repeated word is looked up once and
  // keeps its first place.
  std::unordered_set<std::string_view> seen;
  for (const auto& word : words)
    if (seen.insert(word).second && !checker.knows(word)) unknown.push_back(word);
  return unknown;
}

std::vector<std::string> SpellCheckers::suggestions(std::string_view language,
                                                    std::string_view word, size_t max) {
  Checker& checker = open(language);
  std::lock_guard lock(checker.mutex);
  auto text = checker.encoded(word);
  // A word the dictionary cannot encode gets no suggestions, in line with knows(), which accepts
  // it.
  if (!text || checker.knows(word)) return {};
  std::vector<std::string> found;
  for (const auto& suggestion : checker.hunspell->suggest(*text)) {
    if (found.size() >= max) break;
    found.push_back(checker.decoded(suggestion));
  }
  return found;
}

}  // namespace tessaly::spelling
