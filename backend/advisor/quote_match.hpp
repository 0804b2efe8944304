#pragma once
// Finding the passage a model's quote is about in the text that was reviewed. Models copy
// loosely: doubled blanks, curly quotes for straight ones, an ellipsis for a cut, a capital
// letter. A quote is taken as it is, then with white space normalised, and only then repaired to
// the one passage it plausibly means. A quote found twice says nothing about which copy it means.
#include <string_view>

namespace tessaly::advisor {

enum class QuoteFit {
  kExact,       // found once as written
  kWhitespace,  // found once with every run of white space read as one blank
  kRepaired,    // one passage matches once quotes, dashes, ellipses and letter case are folded
  kElided,      // one passage holds the pieces of a quote cut with "...", in order
  kAmbiguous,   // several passages match the folded quote: nothing to choose between them
  kMissing,     // nothing matches
};

/// Where a quote lies in the text: bytes [from, to) when found.
struct QuoteMatch {
  QuoteFit fit = QuoteFit::kMissing;
  size_t from = 0;
  size_t to = 0;

  bool found() const { return fit <= QuoteFit::kElided; }
};

/// Finds `quote` (trimmed) in `text`; an empty quote is missing.
QuoteMatch match_quote(std::string_view text, std::string_view quote);

}  // namespace tessaly::advisor
