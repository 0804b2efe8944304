// The answer without a model: guide sections as plain text under their titles, cut to fit, and
// the note that says why no model answered.
#include <gtest/gtest.h>

#include <string>

#include "help/guide_index.hpp"
#include "help/offline_answer.hpp"
#include "support/test_service.hpp"

namespace tessaly::help {
namespace {

using testing::contains;

// Tests the offline answer from its parts up to the whole: Markdown turned into plain text, text
// cut to a limit, then sections and note put together. No service or provider runs here; the
// functions are called directly on small texts. offline_answer takes a guide index, section
// numbers with the best match first, and a finished note that it puts last.
TEST(PlainText, DropsMarkdownMarksAndJoinsWrappedLines) {
  struct Case {
    const char* markdown;
    const char* plain;
  };
  // A single line break inside a paragraph or list item becomes a space, while blank lines,
  // headings and list markers keep their breaks. So "- first" and the indented "goes on" become
  // one item, but "- second" starts a new line.
  const Case cases[] = {
      {"Click **Save** or press `Ctrl+S`.", "Click Save or press Ctrl+S."},
      {"See [the guide](https://example.org/x) now.", "See the guide now."},
      {"A [bracket] stays.", "A [bracket] stays."},
      {"### Sub heading\nText", "Sub heading\nText"},
      {"One line\nwrapped here.\n\nNext paragraph.", "One line wrapped here.\n\nNext paragraph."},
      {"Intro:\n- first\n  goes on\n- second\n1. step one\n2. step two",
       "Intro:\n- first goes on\n- second\n1. step one\n2. step two"},
      {"```\ncode fence\n```", "code fence"},
      {"*single* stars stay", "*single* stars stay"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_text(c.markdown), c.plain) << c.markdown;
}

TEST(Shortened, CutsAtABoundaryAndNeverInsideACharacter) {
  EXPECT_EQ(shortened("short", 10), "short");
  // The limit covers the kept text, and the " …" comes on top. Fourteen bytes reach into "para
  // two", so the cut goes back to the paragraph end; in the next case twelve bytes end in "wo", so
  // it goes back to the last space.
  EXPECT_EQ(shortened("para one.\n\npara two is long", 14), "para one. …");
  EXPECT_EQ(shortened("word word word", 12), "word word …");
  // No boundary in reach: the cut backs off to the start of "é" (two bytes).
  EXPECT_EQ(shortened("aaaaé", 5), "aaaa …");
}

class OfflineAnswer : public ::testing::Test {
 protected:
  // Both pages go into one index, numbered from 0 across pages: 0 is Export › Formats, 1 is Export
  // › Snapshot, 2 is Reader mode › Pages.
  GuideIndex guide{[] {
    auto a =
        split_guide_page("# Export\n## Formats\n**DOCX** and EPUB.\n## Snapshot\nA copy.\n", "a");
    auto b = split_guide_page("# Reader mode\n## Pages\nTwo pages.\n", "b");
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }()};
};

TEST_F(OfflineAnswer, QuotesTheBestTwoSectionsUnderTheirTitlesThenTheNote) {
  // Three matches go in, but only the first two are quoted, in the order given: 0, then 2. The
  // Snapshot section is left out.
  const std::string reply = offline_answer(guide, {0, 2, 1}, "Note: why.");
  EXPECT_EQ(reply,
            "From the Tessaly guide:\n\nExport › Formats\nDOCX and EPUB.\n\nReader mode › "
            "Pages\nTwo pages.\n\nNote: why.");
}

TEST_F(OfflineAnswer, WithoutAMatchNamesTheGuidesTopicsOnce) {
  // Export has two sections but must appear once, since topics are named by page and not by
  // section.
  const std::string reply = offline_answer(guide, {}, "Note: why.");
  EXPECT_TRUE(contains(reply,
                       "I could not find that in the Tessaly guide. It covers: Export, "
                       "Reader mode."))
      << reply;
  EXPECT_TRUE(reply.ends_with("Note: why."));
}

TEST(Notes, SayThatAnAnswerNeedsAModelAndWhy) {
  EXPECT_TRUE(contains(unconfigured_note(""), "an AI answer needs a configured model"));
  EXPECT_TRUE(contains(unconfigured_note(""), "Default Model"));
  EXPECT_TRUE(contains(unconfigured_note("No provider can run the model 'x/y'."),
                       "No provider can run the model 'x/y'."));
  // The reason ends in a space, which must be gone before the closing bracket.
  const std::string failed = provider_failed_note("FakeCo is not reachable. ");
  EXPECT_TRUE(contains(failed, "(FakeCo is not reachable.)")) << failed;
  EXPECT_TRUE(contains(failed, "needs a configured model"));
  for (const auto& note : {unconfigured_note(""), failed}) EXPECT_FALSE(note.starts_with("Error"));
}

}  // namespace
}  // namespace tessaly::help
