/*
 * Looks a word up in an installed MyThes file pair and sorts the answer into synonyms and related
 * words. A shelf finds the data for a language and keeps one object per data set it opened; that
 * object reads its index into memory on the first lookup, then seeks to one entry of the data file
 * per query. A query is lowercased, trimmed and tried as it stands before its possible base forms,
 * and the first form with an entry supplies the terms. The public methods then filter those terms
 * by kind, drop repeats and cut to the limit.
 */
#include "thesaurus/thesaurus.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unordered_set>

#include "core/log.hpp"
#include "core/system_language.hpp"
#include "core/text.hpp"

namespace tessaly::thesaurus {
namespace {

// Changes only the bytes A to Z, so the bytes of a multi-byte UTF-8 character pass through
// untouched. Index keys and queries both go through here; lowering them differently would make
// lookups miss.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The parts are views into `line` and die with it or when it is changed. Empty parts are kept:
// "a||b" gives three, and an empty line gives one empty part.
std::vector<std::string_view> split_bars(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = line.find('|', start);
    parts.push_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

// The text must be longer than the tail, so a stem is never empty: "s" alone is not stripped to
// nothing.
bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() > tail.size() && text.substr(text.size() - tail.size()) == tail;
}

/// The word itself, then base forms an inflected word may come from ("walked" → "walk").
std::vector<std::string> candidate_keys(const std::string& word) {
  std::vector<std::string> keys{word};
  auto add_stem = [&](std::string_view tail, std::string_view with) {
    if (!ends_with(word, tail)) return;
    std::string stem = word.substr(0, word.size() - tail.size());
    // For "stopped" the tail "ed" gives "stopp" and then "stop". The stem is not checked to be a
    // word; a wrong one simply has no entry in the index.
    keys.push_back(stem + std::string(with));
    // "stopped" → "stop": a doubled last consonant.
    if (with.empty() && stem.size() > 2 && stem.back() == stem[stem.size() - 2])
      keys.push_back(stem.substr(0, stem.size() - 1));
  };
  // The order matters, as the first key with an entry wins: "boxes" yields "box" before "boxe",
  // and "stories" yields "story" before "stori" and "storie".
  add_stem("'s", "");
  add_stem("ies", "y");
  add_stem("es", "");
  add_stem("s", "");
  add_stem("ied", "y");
  add_stem("ed", "");
  add_stem("ed", "e");
  add_stem("ing", "");
  add_stem("ing", "e");
  add_stem("ier", "y");
  add_stem("iest", "y");
  add_stem("er", "");
  add_stem("est", "");
  add_stem("ly", "");
  return keys;
}

}  // namespace

std::vector<fs::path> thesaurus_folders() {
  std::vector<fs::path> folders;
  if (const char* extra = std::getenv("TESSALY_MYTHES_PATH")) {
    std::string_view rest(extra);
    while (!rest.empty()) {
      size_t colon = rest.find(':');
      // Empty parts are skipped, so "a::b" gives the folders a and b.
      if (auto part = rest.substr(0, colon); !part.empty()) folders.emplace_back(part);
      rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
  }
  folders.emplace_back("/usr/share/mythes");
  folders.emplace_back("/usr/share/myspell/dicts");
  return folders;
}

std::optional<fs::path> find_thesaurus(std::string_view language) {
  // The language becomes part of a file name below, so a string that fails this check must not get
  // further.
  if (!core::is_language_code(language)) return std::nullopt;
  // Both files must be there. The error_code overloads make a folder that can't be read count as
  // not installed instead of throwing.
  auto installed = [](const fs::path& prefix) {
    std::error_code ec;
    return fs::is_regular_file(prefix.string() + ".idx", ec) &&
           fs::is_regular_file(prefix.string() + ".dat", ec);
  };
  const std::string tag(language);
  // Every folder is tried for the exact language before any other region is considered, so an
  // exact match in the last folder beats a near one in the first.
  for (const auto& folder : thesaurus_folders())
    for (const auto& name : {"th_" + tag + "_v2", "th_" + tag})
      if (installed(folder / name)) return folder / name;
  // Another region of the same language ("en_GB" when only en_US is installed).
  const std::string same_language = "th_" + tag.substr(0, tag.find('_')) + "_";
  // A tag without a region works too: "en" has no underscore, so the whole tag is kept and the
  // prefix is "th_en_".
  for (const auto& folder : thesaurus_folders()) {
    std::vector<fs::path> others;
    std::error_code ec;
    // A missing folder sets `ec`, which ends the loop with nothing found, and the search moves on
    // to the next folder.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& path = it->path();
      if (path.extension() == ".idx" && path.filename().string().starts_with(same_language) &&
          installed(fs::path(path).replace_extension()))
        others.push_back(fs::path(path).replace_extension());
    }
    // Directory order is unspecified; taking the smallest path gives the same choice on each run.
    if (!others.empty()) return *std::min_element(others.begin(), others.end());
  }
  return std::nullopt;
}

Thesaurus* ThesaurusShelf::for_language(std::string_view language) {
  // Held over both the search and the insertion, so two threads asking for one language can't
  // create it twice.
  std::lock_guard lock(mutex_);
  auto found = open_.find(std::string(language));
  if (found != open_.end()) return found->second.get();
  auto prefix = find_thesaurus(language);
  if (!prefix) return nullptr;  // not kept: any caller could name endless languages
  auto& slot = open_[std::string(language)];
  // The constructor only stores the path; the index is read later, outside this lock. The map may
  // rehash, but the object stays where it is, so pointers handed out earlier stay valid while the
  // shelf lives.
  slot = std::make_unique<Thesaurus>(*prefix);
  return slot.get();
}

Thesaurus::Thesaurus(fs::path data_prefix) : prefix_(std::move(data_prefix)) {}

// Runs once, through `loaded_`. On an early return `usable_` stays false, and terms_of then
// answers nothing.
void Thesaurus::load_index() {
  std::ifstream idx(prefix_.string() + ".idx", std::ios::binary);
  std::ifstream dat(prefix_.string() + ".dat", std::ios::binary);
  std::string line;
  if (idx && dat && std::getline(idx, line)) {
    latin1_ = line.starts_with("ISO8859-1") || line.starts_with("ISO-8859-1");
  }
  if (!idx || !dat || !(latin1_ || line.starts_with("UTF-8"))) {
    core::log_info("No thesaurus data at {}: synonym lookups answer nothing.", prefix_.string());
    return;
  }
  std::getline(idx, line);  // the number of entries
  while (std::getline(idx, line)) {
    size_t bar = line.rfind('|');
    if (bar == std::string::npos || bar == 0) continue;
    std::uint64_t offset = 0;
    // "walk|1234" gives offset 1234, with or without a trailing carriage return; "walk|" and
    // "walk|12x" are skipped.
    bool digits = bar + 1 < line.size();
    for (size_t i = bar + 1; i < line.size() && digits; ++i) {
      if (line[i] == '\r') break;
      digits = line[i] >= '0' && line[i] <= '9';
      if (digits) offset = offset * 10 + static_cast<std::uint64_t>(line[i] - '0');
    }
    std::string_view key = std::string_view(line).substr(0, bar);
    // emplace keeps the first entry when two keys become equal once lowered, such as "March" and
    // "march".
    if (digits)
      offsets_.emplace(ascii_lower(latin1_ ? core::latin1_to_utf8(key) : std::string(key)), offset);
  }
  usable_ = !offsets_.empty();
}

// nullopt means no entry, so the caller tries its next candidate; an empty list means an entry
// without terms, which ends the search. Each call opens its own stream, so lookups share no file
// position.
std::optional<std::vector<Thesaurus::Term>> Thesaurus::read_entry(const std::string& key) {
  auto found = offsets_.find(key);
  if (found == offsets_.end()) return std::nullopt;
  std::ifstream dat(prefix_.string() + ".dat", std::ios::binary);
  dat.seekg(static_cast<std::streamoff>(found->second));
  std::string line;
  if (!dat || !std::getline(dat, line)) return std::nullopt;
  auto head = split_bars(line);
  // "walk|2" announces two meaning lines. A line of another shape counts as none. The number is
  // taken now because `head` views `line`, which the loop overwrites.
  int meanings = head.size() == 2 ? std::atoi(std::string(head[1]).c_str()) : 0;
  std::vector<Term> terms;
  for (int i = 0; i < meanings && std::getline(dat, line); ++i) {
    // Must come before the split: a carriage return left on the last term would hide its closing
    // bracket.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (latin1_) line = core::latin1_to_utf8(line);
    auto parts = split_bars(line);
    for (size_t p = 1; p < parts.size(); ++p) {  // parts[0] is the part of speech
      std::string_view text = parts[p];
      std::string_view kind;
      // "amble (similar term)" has 20 characters and `open` is 5, so the kind is the 12 characters
      // from 7 on and the text is "amble". A term without brackets keeps an empty kind, which
      // marks a synonym.
      size_t open = text.rfind(" (");
      if (!text.empty() && text.back() == ')' && open != std::string_view::npos) {
        kind = text.substr(open + 2, text.size() - open - 3);
        text = text.substr(0, open);
      }
      if (!text.empty()) terms.push_back({std::string(text), std::string(kind)});
    }
  }
  return terms;
}

std::vector<Thesaurus::Term> Thesaurus::terms_of(std::string_view word) {
  // Threads arriving during the first load wait here until it is done.
  std::call_once(loaded_, [this] { load_index(); });
  if (!usable_) return {};
  std::string key = ascii_lower(word);
  while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
  // On an empty key the search returns npos, which min turns into 0, so nothing is erased.
  key.erase(0, std::min(key.find_first_not_of(" \t"), key.size()));
  if (key.empty()) return {};
  for (const auto& candidate : candidate_keys(key)) {
    try {
      if (auto terms = read_entry(candidate)) return *terms;
    } catch (const std::exception&) {
      return {};  // unreadable data: nothing known
    }
  }
  return {};
}

namespace {

/// The terms of the given kinds, kinds in the order given, without repeats or the word itself.
std::vector<std::string> pick(const std::vector<std::string_view>& kinds, std::string_view word,
                              const auto& terms, size_t max) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen{ascii_lower(word)};
  for (auto kind : kinds) {
    for (const auto& term : terms) {
      if (out.size() >= max) return out;
      // The kind is tested first, so a term of another kind is not marked as seen and can still be
      // picked when its own kind comes up.
      if (term.kind == kind && seen.insert(ascii_lower(term.text)).second) out.push_back(term.text);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> Thesaurus::synonyms(std::string_view word, size_t max) {
  return pick({""}, word, terms_of(word), max);
}

std::vector<std::string> Thesaurus::related(std::string_view word, size_t max) {
  // The synonyms have their own list; offering them again left this one empty.
  const auto terms = terms_of(word);
  // terms.size() as the limit means no limit: all synonyms must be known before they can be
  // removed from the related words.
  auto synonyms = pick({""}, word, terms, terms.size());
  auto related = pick({"similar term", "related term", "generic term"}, word, terms, terms.size());
  std::erase_if(related, [&](const std::string& term) {
    return std::find(synonyms.begin(), synonyms.end(), term) != synonyms.end();
  });
  // Cut last, so that removed synonyms don't use up places within `max`.
  if (related.size() > max) related.resize(max);
  return related;
}

}  // namespace tessaly::thesaurus
