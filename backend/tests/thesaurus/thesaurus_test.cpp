// The offline thesaurus: reading MyThes data, the word lists it gives, and the /api/words route.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/temp_home.hpp"
#include "support/test_service.hpp"
#include "thesaurus/thesaurus.hpp"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

/// Writes a MyThes pair under `folder` from entries "headword" → meaning lines; returns the prefix.
fs::path write_mythes(const fs::path& folder, const std::map<std::string, Words>& entries) {
  std::string dat = "UTF-8\n";
  // The index starts with the encoding and the number of entries, followed by one "word|offset"
  // line per entry.
  std::string idx = "UTF-8\n" + std::to_string(entries.size()) + "\n";
  for (const auto& [word, meanings] : entries) {
    // The size of dat before the entry is added is the byte offset where that entry starts. In the
    // fixture below the map sorts "city" first, at 6, just after "UTF-8\n". Its two lines take 7
    // and 59 bytes, so "happy" starts at 72.
    idx += word + "|" + std::to_string(dat.size()) + "\n";
    dat += word + "|" + std::to_string(meanings.size()) + "\n";
    for (const auto& meaning : meanings) dat += meaning + "\n";
  }
  write_text(folder / "th.idx", idx);
  write_text(folder / "th.dat", dat);
  return folder / "th";
}

// Gives each test a small thesaurus whose terms cover the plain, similar, related, generic and
// antonym kinds.
class ThesaurusData : public ::testing::Test {
 protected:
  TempHome home;
  // Must stay below home, because members are initialised in order and this one writes into that
  // directory.
  fs::path prefix = write_mythes(
      home.path(),
      {{"happy",
        {"(adj)|blessed (similar term)|cheerful (related term)|unhappy (antonym)",
         "(adj)|felicitous|fortunate (similar term)", "(adj)|glad|willing (similar term)"}},
       {"walk", {"(verb)|stroll|saunter|travel (generic term)|Walk"}},
       {"stop", {"(verb)|halt|cease"}},
       {"city", {"(noun)|metropolis|urban center|municipality (generic term)"}}});
};

TEST_F(ThesaurusData, SynonymsAreThePlainTermsOfEveryMeaningInOrder) {
  thesaurus::Thesaurus words(prefix);
  // The first meaning has only labelled terms and adds nothing; the other two add one plain term
  // each.
  EXPECT_EQ(words.synonyms("happy", 14), (Words{"felicitous", "glad"}));
  // Lookup ignores case, and the limit of 1 cuts off "glad".
  EXPECT_EQ(words.synonyms("HAPPY", 1), (Words{"felicitous"}));
  // Spaces around the query are ignored, while a term with a space inside stays whole.
  EXPECT_EQ(words.synonyms("  city ", 14), (Words{"metropolis", "urban center"}));
  EXPECT_EQ(words.synonyms("zebra", 14), Words{});
  EXPECT_EQ(words.synonyms("", 14), Words{});
}

TEST_F(ThesaurusData, RelatedWordsAreSimilarRelatedAndBroaderTermsNeverSynonymsOrAntonyms) {
  thesaurus::Thesaurus words(prefix);
  // Similar terms of all meanings come before related ones, so "cheerful" ends up last although it
  // precedes "fortunate" in the data.
  EXPECT_EQ(words.related("happy", 10), (Words{"blessed", "fortunate", "willing", "cheerful"}));
  // The limit applies after that ordering: two words give "fortunate", not "cheerful".
  EXPECT_EQ(words.related("happy", 2), (Words{"blessed", "fortunate"}));
  // The word itself is never offered, whatever its case in the data.
  EXPECT_EQ(words.related("walk", 10), (Words{"travel"}));
  EXPECT_EQ(words.related("stop", 10), Words{});
}

TEST_F(ThesaurusData, Latin1DataIsLookedUpAndAnsweredInUtf8) {
  // "café|1" / "(noun)|cafetería|bar (generic term)" in ISO 8859-1.
  std::string dat = "ISO8859-1\n";
  // The offset is 10, the length of "ISO8859-1\n". The é is the single byte E9 here, but two bytes
  // in the UTF-8 query below.
  std::string idx = "ISO8859-1\n1\ncaf\xe9|" + std::to_string(dat.size()) + "\n";
  // The literal is split because the "a" would otherwise be read as a third hex digit of \xed.
  dat += "caf\xe9|1\n(noun)|cafeter\xed" "a|bar (generic term)\n";
  write_text(home.path() / "latin.idx", idx);
  write_text(home.path() / "latin.dat", dat);
  thesaurus::Thesaurus words(home.path() / "latin");
  EXPECT_EQ(words.synonyms("caf\u00e9", 14), Words{"cafeter\u00eda"});
  EXPECT_EQ(words.related("caf\u00e9", 10), Words{"bar"});
}

TEST_F(ThesaurusData, InflectedWordsFallBackToTheirBaseForm) {
  thesaurus::Thesaurus words(prefix);
  // Covers a dropped ending (walked), a doubled consonant (stopped to stop) and a changed vowel
  // (cities to city). None of these forms has an entry of its own.
  const std::pair<const char*, const char*> cases[] = {
      {"walked", "stroll"}, {"walking", "stroll"}, {"walks", "stroll"},
      {"stopped", "halt"},  {"stopping", "halt"},  {"cities", "metropolis"},
  };
  for (const auto& [word, first] : cases) {
    auto found = words.synonyms(word, 1);
    // Has to be an ASSERT, since the next line reads found[0].
    ASSERT_EQ(found.size(), 1u) << word;
    EXPECT_EQ(found[0], first) << word;
  }
}

TEST_F(ThesaurusData, MissingOrBrokenDataAnswersNothing) {
  // Construction must succeed without files; the lookups then return empty lists.
  thesaurus::Thesaurus missing(home.path() / "nothing-here");
  EXPECT_EQ(missing.synonyms("happy", 14), Words{});
  EXPECT_EQ(missing.related("happy", 10), Words{});

  // The first line names no encoding, no entry count follows, and the offset points into an empty
  // data file.
  write_text(home.path() / "bad.idx", "not a thesaurus\nhappy|999999\n");
  write_text(home.path() / "bad.dat", "");
  thesaurus::Thesaurus broken(home.path() / "bad");
  EXPECT_EQ(broken.synonyms("happy", 14), Words{});

  // An index that points past the data file's end.
  write_text(home.path() / "short.idx", "UTF-8\n1\nhappy|999999\n");
  write_text(home.path() / "short.dat", "UTF-8\n");
  thesaurus::Thesaurus short_data(home.path() / "short");
  EXPECT_EQ(short_data.related("happy", 10), Words{});
}

TEST(WordsApi, AnswersListsOfWordsFromTheInstalledThesaurus) {
  TestService service;
  // No language is given, so the system's language decides which thesaurus answers, and one must
  // be installed for it.
  auto synonyms = service.get("/api/words", {{"rel_syn", "happy"}, {"max", "14"}});
  ASSERT_EQ(synonyms.status, 200) << synonyms.detail();
  ASSERT_TRUE(synonyms.body.is_array());
  // The words depend on the installed data, so only the shape and the limits are checked.
  for (const auto& item : synonyms.body) EXPECT_TRUE(item["word"].is_string());
  EXPECT_LE(synonyms.body.size(), 14u);

  auto related = service.get("/api/words", {{"ml", "happy"}, {"max", "10"}});
  ASSERT_EQ(related.status, 200);
  EXPECT_LE(related.body.size(), 10u);

  // An unknown word is a 200 with an empty array, unlike a missing thesaurus, which is a 404.
  auto unknown = service.get("/api/words", {{"rel_syn", "qwzxv"}, {"max", "14"}});
  EXPECT_EQ(unknown.status, 200);
  EXPECT_EQ(unknown.body, nlohmann::json::array());
}

TEST(WordsApi, FindsTheThesaurusOfTheLanguageAskedForOrSaysNoneIsInstalled) {
  TestService service;
  // Debian's mythes-es (installed by the project's install script) is ISO 8859-1.
  auto spanish = service.get("/api/words", {{"rel_syn", "casa"}, {"max", "14"}, {"language", "es_MX"}});
  ASSERT_EQ(spanish.status, 200) << spanish.detail();
  EXPECT_FALSE(spanish.body.empty());
  // British English has no thesaurus of its own: the American one serves.
  auto british = service.get("/api/words", {{"rel_syn", "happy"}, {"language", "en_GB"}});
  ASSERT_EQ(british.status, 200);
  EXPECT_FALSE(british.body.empty());

  // The code is well formed but has no thesaurus, so it passes the language check and fails at the
  // shelf.
  auto none = service.get("/api/words", {{"rel_syn", "ja"}, {"language", "xh_ZA"}});
  EXPECT_EQ(none.status, 404);
  EXPECT_NE(none.detail().find("No thesaurus is installed for xh_ZA"), std::string::npos);
  // Fails the language check, so the shelf is never asked for it.
  EXPECT_EQ(service.get("/api/words", {{"rel_syn", "x"}, {"language", "../etc"}}).status, 400);
}

TEST(WordsApi, RejectsRequestsWithoutAWordOrWithABadMax) {
  TestService service;
  // The max is valid here, so the request gets as far as the missing word and yields 422 instead
  // of 400.
  EXPECT_EQ(service.get("/api/words", {{"max", "10"}}).status, 422);
  EXPECT_EQ(service.get("/api/words", {{"ml", "x"}, {"max", "ten"}}).status, 400);
  // Parses as a number, unlike "ten", and is refused for its sign.
  EXPECT_EQ(service.get("/api/words", {{"ml", "x"}, {"max", "-1"}}).status, 400);
  // Like every /api route, it needs the session token.
  auto raw = service.raw_client().Get("/api/words?ml=happy&max=10");
  // The result is empty when the connection failed, so it is checked before the status is read.
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->status, 401);
}

}  // namespace
}  // namespace tessaly::testing
