#pragma once
// An offline thesaurus read from a MyThes data file pair (<prefix>.idx, <prefix>.dat), as Debian's
// mythes-en-us installs it. The index is loaded on the first lookup; each lookup then reads one
// entry of the data file. Missing or unreadable data gives empty answers, never an error.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly::thesaurus {

namespace fs = std::filesystem;

/// Where mythes-en-us puts its data, without the .idx/.dat ending.
fs::path default_data_prefix();

class Thesaurus {
 public:
  explicit Thesaurus(fs::path data_prefix);
  Thesaurus(const Thesaurus&) = delete;
  Thesaurus& operator=(const Thesaurus&) = delete;

  /// Words of the same meaning, most common sense first, at most `max`.
  std::vector<std::string> synonyms(std::string_view word, size_t max);
  /// Words of related meaning: the synonyms, then similar, related and broader terms (never
  /// antonyms), at most `max`.
  std::vector<std::string> related(std::string_view word, size_t max);

 private:
  struct Term {
    std::string text;
    std::string kind;  // "" for a synonym, else "similar term", "generic term"…
  };
  /// The terms of every meaning of `word` (or of its base form), in file order.
  std::vector<Term> terms_of(std::string_view word);
  std::optional<std::vector<Term>> read_entry(const std::string& key);
  void load_index();

  fs::path prefix_;
  std::once_flag loaded_;
  bool usable_ = false;
  std::unordered_map<std::string, std::uint64_t> offsets_;
};

}  // namespace tessaly::thesaurus
