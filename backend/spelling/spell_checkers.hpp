#pragma once
// The system's Hunspell checkers, one per language, opened on first use and kept for the run.
// Hunspell is not thread-safe: each checker answers one request at a time.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly::spelling {

class SpellCheckers {
 public:
  SpellCheckers();
  ~SpellCheckers();
  SpellCheckers(const SpellCheckers&) = delete;
  SpellCheckers& operator=(const SpellCheckers&) = delete;

  /// The words of `words` that the dictionary of `language` does not know, in order, without
  /// repeats. 404 when no dictionary is installed for the language.
  std::vector<std::string> misspelled(std::string_view language,
                                      const std::vector<std::string>& words);
  /// The dictionary's corrections for `word`, best first, at most `max`; none for a known word.
  std::vector<std::string> suggestions(std::string_view language, std::string_view word,
                                       size_t max);

 private:
  struct Checker;
  Checker& open(std::string_view language);

  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<Checker>> open_;  // by the real .aff path
};

}  // namespace tessaly::spelling
