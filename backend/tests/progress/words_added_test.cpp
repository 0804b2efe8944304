// The words a save added, where the save changed only part of a long text.
#include <gtest/gtest.h>

#include <string>

#include "progress/words_written.hpp"

namespace tessaly::testing {
namespace {

// Runs words_added over before/after pairs and expects the number of words the save wrote,
// whatever it moved or cut.
TEST(WordsAdded, CountsOnlyWhatTheSaveWrote) {
  const std::string long_text = [] {
    std::string text;
    // Each pass adds 34 characters, both newlines included, so offset 34 * 1000 below falls
    // exactly between two paragraphs and the insertion splits no word.
    for (int i = 0; i < 2000; ++i) text += "The river ran on past the stone.\n\n";
    return text;
  }();
  struct Case {
    const char* what;
    std::string before, after;
    long long added;
  };
  // Cuts are not subtracted: losing "Cut these words." while gaining "More" gives 1, not -2. An
  // altered word counts as one new word, so "cat" to "cart" is 1.
  const Case cases[] = {
      {"a word typed inside a line", "hello world\n", "hello wonderful world\n", 1},
      {"a word changed inside", "the cat sat\n", "the cart sat\n", 1},
      {"a list item grows", "a\n1. one\n", "a\n1. one two\n", 1},
      {"a new list line: its number is no word", "x\n", "x\n2. y\n", 1},
      {"a paragraph moved", "A b.\n\nC d.\n", "C d.\n\nA b.\n", 0},
      {"a cut elsewhere takes nothing away", "Keep this.\nCut these words.\n", "Keep this. More\n", 1},
      {"typing in the middle of a long chapter", long_text,
       long_text.substr(0, 34 * 1000) + "Mara came back, late.\n" + long_text.substr(34 * 1000), 4},
      {"a heading mark added", "Title\n", "# Title\n", 0},
      {"nothing changed", long_text, long_text, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(progress::words_added(c.before, c.after), c.added) << c.what;
}

}  // namespace
}  // namespace tessaly::testing
