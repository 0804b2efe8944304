#pragma once
// An offline thesaurus read from a MyThes data file pair (<prefix>.idx, <prefix>.dat), as Debian's
// mythes-* packages install them (UTF-8 or ISO 8859-1). The index is loaded on the first lookup;
// each lookup then reads one entry of the data file. Missing or unreadable data gives empty
// answers, never an error.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly::thesaurus {

namespace fs = std::filesystem;

/// The folders MyThes data is looked for in: $TESSALY_MYTHES_PATH (colon-separated) first, then
/// /usr/share/mythes and /usr/share/myspell/dicts, where Debian installs it.
std::vector<fs::path> thesaurus_folders();

/// The data of `language` ("es_MX"), without the .idx/.dat ending: th_<language>_v2 or
/// th_<language>, else the same language of another region; nullopt when none is installed.
std::optional<fs::path> find_thesaurus(std::string_view language);

class Thesaurus {
 public:
  explicit Thesaurus(fs::path data_prefix);
  Thesaurus(const Thesaurus&) = delete;
  Thesaurus& operator=(const Thesaurus&) = delete;

  /// Words of the same meaning, most common sense first, at most `max`.
  std::vector<std::string> synonyms(std::string_view word, size_t max);
  /// Words of related meaning that are not synonyms: similar, related and broader terms (never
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
  bool latin1_ = false;  // the data is ISO 8859-1; answers are turned into UTF-8
  std::unordered_map<std::string, std::uint64_t> offsets_;
};

/// One thesaurus per language, each opened on its first lookup and kept.
class ThesaurusShelf {
 public:
  /// The thesaurus of `language`, or nullptr when none is installed.
  Thesaurus* for_language(std::string_view language);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<Thesaurus>> open_;
};

}  // namespace tessaly::thesaurus
