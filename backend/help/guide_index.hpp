#pragma once
// The user guide (docs/guide, built into the program) cut into sections, and a full-text index
// over them: SQLite's FTS5 in memory, words meeting across their endings (the Porter stemmer),
// ranked by BM25 with a section's titles counting more than its body, and by how many of the
// question's words a section contains.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::help {

struct GuideSection {
  std::string page;     // the page's "# " title, e.g. "Export"
  std::string heading;  // the section's "## " heading; empty for the page's opening text
  std::string text;     // the section's Markdown without its heading line, trimmed

  /// "Export › Formats", or the page title alone for its opening text.
  std::string title() const;
};

/// Cuts one page at its "## " headings (not inside fenced code). The page title is its first
/// "# " heading, else `fallback_title`. Blank sections are left out.
std::vector<GuideSection> split_guide_page(std::string_view markdown,
                                           std::string_view fallback_title);

/// A question's words with the weight each carries in the ranking.
using QueryTerms = std::map<std::string, double>;

struct GuideMatch {
  size_t section;  // index into GuideIndex::sections()
  double score;
};

class GuideIndex {
 public:
  explicit GuideIndex(std::vector<GuideSection> sections);
  ~GuideIndex();
  GuideIndex(const GuideIndex&) = delete;
  GuideIndex& operator=(const GuideIndex&) = delete;

  const std::vector<GuideSection>& sections() const { return sections_; }

  /// The sections that contain at least one of the words, best first (ties keep guide order):
  /// each word's BM25 score in a section times the word's weight, summed, times the section's
  /// share of the weight of the query's words the guide contains.
  std::vector<GuideMatch> rank(const QueryTerms& query) const;

 private:
  struct Database;

  std::vector<GuideSection> sections_;
  std::unique_ptr<Database> db_;
  mutable std::mutex mutex_;  // one connection, asked by every request thread
};

/// The index over the guide built into the program, made on first use.
const GuideIndex& builtin_guide();

}  // namespace tessaly::help
