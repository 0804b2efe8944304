// Finding a model's quote in the reviewed text: as written, with white space normalised, and
// repaired when exactly one passage is meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advisor/passes.hpp"
#include "advisor/quote_match.hpp"

namespace tessaly::advisor {
namespace {

// The text plants one example of each difficulty: a doubled blank in "hand  shook", a line break
// inside a passage, curly quotes, em dashes, and "Don’t go." twice, so that this quote can never
// be unique. The escapes are UTF-8 bytes, and rewording the text can change which quotes below
// count as exact, repaired or ambiguous.
const std::string kText =
    "Mara\xE2\x80\x99s hand  shook.\nShe said, \xE2\x80\x9CNot yet.\xE2\x80\x9D The gate"
    "\xE2\x80\x94old and iron\xE2\x80\x94held.\n\n"
    "Don\xE2\x80\x99t go. The guard slept. Don\xE2\x80\x99t go.\n\n"
    "The wind rose, and the lamps went out one by one along the quay.\n";

// Cuts the half-open byte range [from, to) out of the original text, so a repaired match shows the
// author's own characters and not the model's. A match that was not found gives an empty string,
// which is why ambiguous and missing cases expect an empty passage.
std::string found_text(const QuoteMatch& match) {
  return match.found() ? kText.substr(match.from, match.to - match.from) : "";
}

TEST(QuoteMatch, FindsExactNormalisedAndRepairedPassagesOnly) {
  struct Case {
    std::string name;
    std::string quote;
    QuoteFit fit;
    std::string passage;  // what the match covers in the text
  };
  // An ambiguous quote yields no passage at all: the matcher does not pick the first of two
  // candidates. The rows also fix the precedence. "hand  shook." is exact, while "hand shook. She
  // said" needs white space normalised and reports the weaker fit, though its range still covers
  // both original blanks and the newline.
  const std::vector<Case> cases = {
      {"exact", "hand  shook.", QuoteFit::kExact, "hand  shook."},
      {"exact, with blanks around it", "  The guard slept.\n", QuoteFit::kExact,
       "The guard slept."},
      {"two exact occurrences", "Don\xE2\x80\x99t go.", QuoteFit::kAmbiguous, ""},
      {"two occurrences once white space is normalised", "Don\xE2\x80\x99t  go.",
       QuoteFit::kAmbiguous, ""},
      {"one blank for a doubled blank and a line break", "hand shook. She said",
       QuoteFit::kWhitespace, "hand  shook.\nShe said"},
      {"a line break for a blank", "The wind rose,\nand the lamps", QuoteFit::kWhitespace,
       "The wind rose, and the lamps"},
      {"straight apostrophe for a curly one", "Mara's hand", QuoteFit::kRepaired,
       "Mara\xE2\x80\x99s hand"},
      {"straight double quotes for curly ones", "She said, \"Not yet.\"", QuoteFit::kRepaired,
       "She said, \xE2\x80\x9CNot yet.\xE2\x80\x9D"},
      {"two hyphens for an em dash", "The gate--old and iron--held.", QuoteFit::kRepaired,
       "The gate\xE2\x80\x94old and iron\xE2\x80\x94held."},
      {"letter case", "the wind rose, and the lamps went out", QuoteFit::kRepaired,
       "The wind rose, and the lamps went out"},
      {"quotation marks the model put around the quote", "\"The guard slept.\"",
       QuoteFit::kRepaired, "The guard slept."},
      {"a middle cut with an ellipsis", "The wind rose\xE2\x80\xA6 along the quay.",
       QuoteFit::kElided, "The wind rose, and the lamps went out one by one along the quay."},
      {"two passages match the repaired quote", "Don't go.", QuoteFit::kAmbiguous, ""},
      {"not in the text", "The dragon roared.", QuoteFit::kMissing, ""},
      {"never repaired into the middle of a word", "he Guard slept", QuoteFit::kMissing, ""},
      {"empty", " \n ", QuoteFit::kMissing, ""},
  };
  for (const auto& c : cases) {
    const QuoteMatch match = match_quote(kText, c.quote);
    EXPECT_EQ(match.fit, c.fit) << c.name;
    EXPECT_EQ(found_text(match), c.passage) << c.name;
  }
}

TEST(QuoteMatch, SurvivesBrokenUtf8) {
  const std::string text = "ab\xC3 cd\xE2\x80 ef";
  // The truncated sequence \xE2\x80 occurs in both text and quote, so only the second blank
  // differs and the fit is whitespace. Invalid bytes must neither be dropped nor stop the search.
  EXPECT_EQ(match_quote(text, "cd\xE2\x80  ef").fit, QuoteFit::kWhitespace);
  // A lead byte that promises three more bytes ends the quote here, so decoding must stop at the
  // end of the string.
  EXPECT_EQ(match_quote(text, "\xF0").fit, QuoteFit::kMissing);
}

TEST(Passes, ReadModelSpellingsOfTheirSubcategories) {
  const Pass& context = *find_pass("context");
  const Pass& structure = *find_pass("structure");
  // The same spelling resolves by pass: "Character" becomes character_consistency in the context
  // pass but stays character in the structure pass. A lookup shared by all passes would break one
  // of the two.
  EXPECT_EQ(normalised_subcategory(context, "Character Consistency"), "character_consistency");
  EXPECT_EQ(normalised_subcategory(context, "Character"), "character_consistency");
  EXPECT_EQ(normalised_subcategory(context, "relationship"), "relationships");
  EXPECT_EQ(normalised_subcategory(structure, "Character"), "character");
  EXPECT_EQ(normalised_subcategory(structure, "point of view"), "pov");
  EXPECT_EQ(normalised_subcategory(structure, "grammar"), "");
  // Unknown names and repeats are dropped and the order of first appearance is kept, so four
  // entries shrink to pov and tone.
  EXPECT_EQ(chosen_subcategories(structure, {"pov", "nonsense", "pov", "tone"}),
            (std::vector<std::string>{"pov", "tone"}));
  EXPECT_TRUE(is_full_set(*find_pass("readability"),
                          {"descriptive", "grammar", "redundancy", "clarity"}));
  EXPECT_FALSE(is_full_set(*find_pass("readability"), {"grammar", "clarity"}));
  EXPECT_EQ(find_pass("spelling"), nullptr);
}

}  // namespace
}  // namespace tessaly::advisor
