// The guide index: pages cut into sections, terms, and the ranking that picks what a question is
// about (its own words first, the author's recent questions a little).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/guide_index.hpp"
#include "help/help_query.hpp"
#include "help/terms.hpp"

namespace tessaly::help {
namespace {

std::vector<std::string> titles(const std::vector<GuideSection>& sections) {
  std::vector<std::string> out;
  for (const auto& s : sections) out.push_back(s.title());
  return out;
}

TEST(GuidePage, IsCutAtItsSecondLevelHeadingsOnly) {
  // The page tries each way a cut could go wrong: a third-level heading, a "##" line inside a code
  // fence, and a heading with nothing but blanks below it. The first two stay in the text of
  // "Formats", and the empty section is left out, so three sections remain. The words before the
  // first "##" form a section titled by the page alone.
  const auto sections = split_guide_page(
      "# Export\n\nOpening words.\n\n## Formats\n\nDOCX and EPUB.\n\n### Sub point\nstays inside\n"
      "```\n## not a heading in code\n```\n\n## Empty\n\n   \n## Snapshot\nA dated copy.",
      "11-export");
  EXPECT_EQ(titles(sections),
            (std::vector<std::string>{"Export", "Export › Formats", "Export › Snapshot"}));
  EXPECT_EQ(sections[0].text, "Opening words.");
  EXPECT_NE(sections[1].text.find("### Sub point\nstays inside"), std::string::npos);
  EXPECT_NE(sections[1].text.find("## not a heading in code"), std::string::npos);
  EXPECT_EQ(sections[2].text, "A dated copy.");
}

TEST(GuidePage, WithoutATitleTakesItsFileName) {
  // The Windows line ends must not reach the title or the text. With no words before the first
  // heading there is no opening section, so one section is all that comes back.
  const auto sections = split_guide_page("## Only\r\nbody\r\n", "notes");
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].title(), "notes › Only");
  EXPECT_EQ(sections[0].text, "body");
}

TEST(QuestionWords, AreLowerCaseWithoutCommonWords) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  // Endings are kept here: "exporting" stays as it is, and meeting "export" is left to the
  // ranking. Hyphens and apostrophes split words, so "don't" leaves "don" and the single "t" is
  // dropped, while "---" gives nothing.
  const Case cases[] = {
      {"How do I export my chapters?", {"export", "chapters"}},
      {"Exporting a CHAPTER", {"exporting", "chapter"}},
      {"scene-break --- don't", {"scene", "break", "don"}},
      {"Übersicht naïve", {"Übersicht", "naïve"}},  // only ASCII is folded
      {"a I to of", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(question_words(c.text), c.words) << c.text;
}

class Ranking : public ::testing::Test {
 protected:
  // The index is built from a complete list of sections, so a lambda called on the spot gathers
  // the three pages first. The texts are small on purpose of tracing: "chapters" or "chapter" is
  // in the bodies of Snapshot, Replacing everywhere and Fonts, while words such as "EPUB" are in
  // one section only.
  GuideIndex guide{[] {
    std::vector<GuideSection> all;
    for (auto page : {split_guide_page("# Export\n## Formats\nChoose DOCX or EPUB for the "
                                       "manuscript.\n## Snapshot\nA dated copy of chapters.\n",
                                       "export"),
                      split_guide_page("# Search and replace\n## Replacing everywhere\nFind a "
                                       "name in every chapter and replace it.\n## Undo\nUndo puts "
                                       "every touched file back.\n",
                                       "search"),
                      split_guide_page("# Editor\n## Fonts\nThe font selector changes the look "
                                       "of the text, including chapters.\n",
                                       "editor")}) {
      all.insert(all.end(), page.begin(), page.end());
    }
    return all;
  }()};

  // Takes the whole path of a question: help_query() joins it with the history, choose_sections()
  // returns indices into the guide, best first, and these become titles that a test can compare.
  std::vector<std::string> best(const std::string& question,
                                const std::vector<HelpMessage>& history = {}, size_t limit = 3) {
    std::vector<std::string> out;
    for (size_t i : choose_sections(guide, help_query(question, history), limit))
      out.push_back(guide.sections()[i].title());
    return out;
  }
};

TEST_F(Ranking, AQuestionFindsTheSectionItNames) {
  EXPECT_EQ(best("How do I export to EPUB?").front(), "Export › Formats");
  EXPECT_EQ(best("change the font").front(), "Editor › Fonts");
  EXPECT_EQ(best("undo").front(), "Search and replace › Undo");
}

TEST_F(Ranking, WordsMeetAcrossTheirEndings) {
  // The endings differ on either side: "exporting" meets "Export", "manuscripts" meets
  // "manuscript", and "replaced names" meets "replace" and "name".
  EXPECT_EQ(best("exporting manuscripts").front(), "Export › Formats");
  EXPECT_EQ(best("replaced names").front(), "Search and replace › Replacing everywhere");
  EXPECT_EQ(best("undoing").front(), "Search and replace › Undo");
}

TEST_F(Ranking, AWordThatReadsAsAQueryOperatorIsJustAWord) {
  // The first question is made of operator words and signs alone and must give an empty result,
  // not an error. In the second the stray quotes and the OR must not keep "font" from finding its
  // section, and "zebra" is in no page.
  EXPECT_TRUE(best("NEAR OR AND NOT \"* ^ :").empty());
  EXPECT_EQ(best("font\" OR \"zebra").front(), "Editor › Fonts");
}

TEST_F(Ranking, TitleWordsCountMoreThanTheSameWordsInABody) {
  // "snapshot" is only a title word, "chapters" is in three bodies.
  EXPECT_EQ(best("snapshot of chapters").front(), "Export › Snapshot");
}

TEST_F(Ranking, AFollowUpStaysOnTheTopicOfTheAuthorsLastQuestion) {
  const std::vector<HelpMessage> history = {
      {"user", "How do I replace a name everywhere?"},
      {"assistant", "Fonts, fonts and fonts: the font selector."},  // answers do not steer
  };
  // The question's own "undo" outweighs "replace", "name" and "everywhere" from the history, which
  // all point to the neighbouring section.
  EXPECT_EQ(best("and how do I undo it?", history).front(), "Search and replace › Undo");
  // This question has no word of its own to search for, so the history decides. The check after it
  // asks the same without a history and finds nothing, which proves where the match came from.
  EXPECT_EQ(best("what about it then?", history).front(),
            "Search and replace › Replacing everywhere");
  EXPECT_TRUE(best("what about it then?").empty());
}

TEST_F(Ranking, OnlyTheLastThreeQuestionsOfTheHistoryCount) {
  std::vector<HelpMessage> history = {{"user", "fonts"}};
  // Three greetings push "fonts" to fourth from the end, just out of reach. Neither they nor "tell
  // me more" match a section, so the result is empty. Adding "fonts" again makes the last three
  // two greetings and "fonts", and the match returns.
  for (int i = 0; i < 3; ++i) history.push_back({"user", "hello there"});
  EXPECT_TRUE(best("tell me more", history).empty());
  history.push_back({"user", "fonts"});
  EXPECT_EQ(best("tell me more", history).front(), "Editor › Fonts");
}

TEST_F(Ranking, WeakMatchesAreLeftOutAndTheLimitHolds) {
  EXPECT_TRUE(best("the and of it").empty());
  EXPECT_TRUE(best("zebra quantum").empty());
  // The word matches more than one section, so a single result here comes from the limit.
  EXPECT_EQ(best("chapters", {}, 1).size(), 1u);
  // A section that shares one common word with a specific question is not worth quoting.
  const auto found = best("epub docx manuscript formats chapters");
  // Formats has four of the five words. Snapshot and Fonts share only "chapters" with the question
  // and are dropped, although the limit of 3 would leave room for them.
  EXPECT_EQ(found, (std::vector<std::string>{"Export › Formats"}));
}

TEST(HistoryWindow, KeepsTheLastTenMessages) {
  std::vector<HelpMessage> history;
  for (int i = 1; i <= 14; ++i) history.push_back({"user", std::to_string(i)});
  const auto window = history_window(history);
  // Of 14 messages the first 4 fall away, so the window runs from "5" to "14". A history shorter
  // than the window is kept whole, as the last check shows.
  ASSERT_EQ(window.size(), kHistoryWindow);
  EXPECT_EQ(window.front().content, "5");
  EXPECT_EQ(window.back().content, "14");
  EXPECT_EQ(history_window({{"user", "only"}}).size(), 1u);
}

TEST(BuiltinGuide, AnswersTheQuestionsAuthorsAsk) {
  const GuideIndex& guide = builtin_guide();
  struct Case {
    const char* question;
    const char* page;
  };
  // These questions run against the real guide, so rewording a guide page can change a result
  // here. Up to four sections are chosen, but only the page of the best one is compared.
  const Case cases[] = {
      {"How do I export my book as EPUB?", "Export"},
      {"Where are my API keys stored?", "Settings and AI providers"},
      {"How do I rename a chapter?", "Projects and series"},
      {"Does it autosave?", "Getting started"},
      {"How can I work offline with Ollama?", "Settings and AI providers"},
      {"What are hidden traits?", "Profiles and context"},
      {"How do I undo a global replace?", "Search and replace"},
      {"The backend is not responding", "Help and troubleshooting"},
      {"Where are my chapters stored on disk?", "Where files live"},
  };
  for (const auto& c : cases) {
    const auto chosen = choose_sections(guide, help_query(c.question, {}), 4);
    // The loop must stop here when nothing was found, because the next line reads the first
    // result.
    ASSERT_FALSE(chosen.empty()) << c.question;
    EXPECT_EQ(guide.sections()[chosen.front()].page, c.page) << c.question;
  }
  // One question is checked down to the heading, since the right page alone would not show that
  // the right section was picked.
  const auto chapters =
      choose_sections(guide, help_query("Where are my chapters stored on disk?", {}), 4);
  EXPECT_EQ(guide.sections()[chapters.front()].heading,
            "Where your chapters and books are stored on disk");
}

}  // namespace
}  // namespace tessaly::help
