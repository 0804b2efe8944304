// Which relationship profiles count as mentioning a character.
#include <gtest/gtest.h>

#include "profiles/relationship_fold.hpp"

namespace tessaly::profiles {
namespace {

TEST(RelationshipFold, MentionsAreWholeWordsInAnyLetterCase) {
  const struct {
    const char* text;
    const char* name;
    bool mentioned;
  } cases[] = {
      {"Kael & Sera", "Kael Ardent", true},         // the first name is enough
      {"KAEL trusts her", "Kael Ardent", true},
      {"Kaelen and Sera", "Kael Ardent", false},    // part of another name
      {"Mikael and Sera", "Kael", false},
      {"Sera owes Kael Ardent.", "Kael Ardent", true},
      {"Bo and Sera", "Bo Vane", false},           // a first name this short is too common a word
      {"Bo Vane and Sera", "Bo Vane", true},
      {"Séra and Kael", "Séra", true},
      {"anything", "   ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(mentions(c.text, c.name), c.mentioned) << c.text << " / " << c.name;
}

}  // namespace
}  // namespace tessaly::profiles
