#pragma once
// The user guide (docs/guide, built into the program) cut into sections, and a small ranked
// keyword index over them (BM25, with a section's titles counting more than its body).
#include <map>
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

/// Index terms with the weight each carries in a query.
using QueryTerms = std::map<std::string, double>;

struct GuideMatch {
  size_t section;  // index into GuideIndex::sections()
  double score;
};

class GuideIndex {
 public:
  explicit GuideIndex(std::vector<GuideSection> sections);

  const std::vector<GuideSection>& sections() const { return sections_; }

  /// The sections that share at least one term with the query, best first (ties keep guide
  /// order).
  std::vector<GuideMatch> rank(const QueryTerms& query) const;

 private:
  struct Posting {
    size_t section;
    double frequency;  // body occurrences plus title occurrences × the title weight
  };

  std::vector<GuideSection> sections_;
  std::vector<double> lengths_;
  double average_length_ = 1.0;
  std::map<std::string, std::vector<Posting>, std::less<>> postings_;
};

/// The index over the guide built into the program, made on first use.
const GuideIndex& builtin_guide();

}  // namespace tessaly::help
