#include "thesaurus/thesaurus.hpp"

#include <algorithm>
#include <fstream>
#include <unordered_set>

#include "core/log.hpp"

namespace tessaly::thesaurus {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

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

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() > tail.size() && text.substr(text.size() - tail.size()) == tail;
}

/// The word itself, then base forms an inflected word may come from ("walked" → "walk").
std::vector<std::string> candidate_keys(const std::string& word) {
  std::vector<std::string> keys{word};
  auto add_stem = [&](std::string_view tail, std::string_view with) {
    if (!ends_with(word, tail)) return;
    std::string stem = word.substr(0, word.size() - tail.size());
    keys.push_back(stem + std::string(with));
    // "stopped" → "stop": a doubled last consonant.
    if (with.empty() && stem.size() > 2 && stem.back() == stem[stem.size() - 2])
      keys.push_back(stem.substr(0, stem.size() - 1));
  };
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

fs::path default_data_prefix() { return "/usr/share/mythes/th_en_US_v2"; }

Thesaurus::Thesaurus(fs::path data_prefix) : prefix_(std::move(data_prefix)) {}

void Thesaurus::load_index() {
  std::ifstream idx(prefix_.string() + ".idx", std::ios::binary);
  std::ifstream dat(prefix_.string() + ".dat", std::ios::binary);
  std::string line;
  if (!idx || !dat || !std::getline(idx, line) || line.rfind("UTF-8", 0) != 0) {
    core::log_info("No thesaurus data at {}: synonym lookups answer nothing.", prefix_.string());
    return;
  }
  std::getline(idx, line);  // the number of entries
  while (std::getline(idx, line)) {
    size_t bar = line.rfind('|');
    if (bar == std::string::npos || bar == 0) continue;
    std::uint64_t offset = 0;
    bool digits = bar + 1 < line.size();
    for (size_t i = bar + 1; i < line.size() && digits; ++i) {
      if (line[i] == '\r') break;
      digits = line[i] >= '0' && line[i] <= '9';
      if (digits) offset = offset * 10 + static_cast<std::uint64_t>(line[i] - '0');
    }
    if (digits) offsets_.emplace(ascii_lower(std::string_view(line).substr(0, bar)), offset);
  }
  usable_ = !offsets_.empty();
}

std::optional<std::vector<Thesaurus::Term>> Thesaurus::read_entry(const std::string& key) {
  auto found = offsets_.find(key);
  if (found == offsets_.end()) return std::nullopt;
  std::ifstream dat(prefix_.string() + ".dat", std::ios::binary);
  dat.seekg(static_cast<std::streamoff>(found->second));
  std::string line;
  if (!dat || !std::getline(dat, line)) return std::nullopt;
  auto head = split_bars(line);
  int meanings = head.size() == 2 ? std::atoi(std::string(head[1]).c_str()) : 0;
  std::vector<Term> terms;
  for (int i = 0; i < meanings && std::getline(dat, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto parts = split_bars(line);
    for (size_t p = 1; p < parts.size(); ++p) {  // parts[0] is the part of speech
      std::string_view text = parts[p];
      std::string_view kind;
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
  std::call_once(loaded_, [this] { load_index(); });
  if (!usable_) return {};
  std::string key = ascii_lower(word);
  while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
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
  return pick({"", "similar term", "related term", "generic term"}, word, terms_of(word), max);
}

}  // namespace tessaly::thesaurus
