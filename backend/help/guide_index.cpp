#include "help/guide_index.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "core/text.hpp"
#include "help/guide_texts.hpp"
#include "help/terms.hpp"

namespace tessaly::help {
namespace {

// A word in a title says more about a section than the same word in its body.
constexpr double kTitleWeight = 3.0;
// BM25's usual constants: how fast repeats stop counting, and how much length is held against a
// section.
constexpr double kK1 = 1.2;
constexpr double kB = 0.75;

/// The text after a heading marker ("## Formats" → "Formats"), or nullopt when `line` is not a
/// heading of exactly that level.
std::optional<std::string_view> heading_text(std::string_view line, std::string_view marker) {
  if (!line.starts_with(marker)) return std::nullopt;
  return core::trim_view(line.substr(marker.size()));
}

}  // namespace

std::string GuideSection::title() const { return heading.empty() ? page : page + " › " + heading; }

std::vector<GuideSection> split_guide_page(std::string_view markdown,
                                           std::string_view fallback_title) {
  std::string page(fallback_title);
  std::vector<GuideSection> out;
  GuideSection current;
  bool in_fence = false;
  bool titled = false;
  auto finish = [&] {
    current.text = core::trimmed(current.text);
    if (!current.text.empty()) out.push_back(std::move(current));
    current = GuideSection{};
  };

  size_t pos = 0;
  while (pos <= markdown.size()) {
    size_t end = markdown.find('\n', pos);
    if (end == std::string_view::npos) end = markdown.size();
    std::string_view line = markdown.substr(pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    pos = end + 1;

    if (line.starts_with("```") || line.starts_with("~~~")) in_fence = !in_fence;
    if (!in_fence) {
      if (auto title = heading_text(line, "# "); title && !titled) {
        page = std::string(*title);
        titled = true;
        continue;
      }
      if (auto heading = heading_text(line, "## ")) {
        finish();
        current.heading = std::string(*heading);
        continue;
      }
    }
    current.text.append(line).push_back('\n');
  }
  finish();
  for (auto& section : out) section.page = page;
  return out;
}

GuideIndex::GuideIndex(std::vector<GuideSection> sections) : sections_(std::move(sections)) {
  double total = 0;
  for (size_t i = 0; i < sections_.size(); ++i) {
    std::map<std::string, double> counts;
    double length = 0;
    for (auto& term : index_terms(sections_[i].text)) {
      counts[term] += 1;
      length += 1;
    }
    for (auto& term : index_terms(sections_[i].title())) {
      counts[term] += kTitleWeight;
      length += kTitleWeight;
    }
    for (auto& [term, count] : counts) postings_[term].push_back({i, count});
    lengths_.push_back(length);
    total += length;
  }
  if (!sections_.empty() && total > 0) average_length_ = total / sections_.size();
}

std::vector<GuideMatch> GuideIndex::rank(const QueryTerms& query) const {
  std::vector<double> scores(sections_.size(), 0.0);
  const double n = static_cast<double>(sections_.size());
  for (const auto& [term, weight] : query) {
    auto it = postings_.find(term);
    if (it == postings_.end() || weight <= 0) continue;
    const double df = static_cast<double>(it->second.size());
    const double idf = std::log(1.0 + (n - df + 0.5) / (df + 0.5));
    for (const auto& posting : it->second) {
      const double tf = posting.frequency;
      const double norm = kK1 * (1.0 - kB + kB * lengths_[posting.section] / average_length_);
      scores[posting.section] += weight * idf * tf * (kK1 + 1.0) / (tf + norm);
    }
  }
  std::vector<GuideMatch> out;
  for (size_t i = 0; i < scores.size(); ++i)
    if (scores[i] > 0) out.push_back({i, scores[i]});
  std::stable_sort(out.begin(), out.end(),
                   [](const GuideMatch& a, const GuideMatch& b) { return a.score > b.score; });
  return out;
}

const GuideIndex& builtin_guide() {
  static const GuideIndex index = [] {
    std::vector<GuideSection> sections;
    for (const auto& page : guide::kTexts) {
      auto parts = split_guide_page(page.text, page.name);
      std::move(parts.begin(), parts.end(), std::back_inserter(sections));
    }
    return GuideIndex(std::move(sections));
  }();
  return index;
}

}  // namespace tessaly::help
