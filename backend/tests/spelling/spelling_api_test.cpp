// The author's word lists, the story's names and the installed languages over real HTTP.
#include <gtest/gtest.h>

#include "core/text.hpp"
#include "profiles/profiles_fixture.hpp"
#include "spelling/story_names.hpp"
#include "spelling/word_lists.hpp"
#include "support/temp_home.hpp"

namespace tessaly::testing {
namespace {

using Words = std::vector<std::string>;

class SpellingApi : public ProfilesApi {
 protected:
  Reply words() { return service.get("/api/spelling/words", {{"project_path", folder()}}); }
  Reply change(const std::string& path, const std::string& word, const std::string& dictionary) {
    return service.post(path, {{"project_path", folder()}, {"word", word}, {"dictionary", dictionary}});
  }
  Reply add(const std::string& word, const std::string& dictionary = "project") {
    return change("/api/spelling/words", word, dictionary);
  }
  Reply remove(const std::string& word, const std::string& dictionary = "project") {
    return change("/api/spelling/words/remove", word, dictionary);
  }
  Words names() { return words().body["names"].get<Words>(); }
  fs::path personal_file() const { return service_home() / ".config" / "tessaly" / "dictionary.txt"; }
};

TEST_F(SpellingApi, AddedWordsGoToTheChosenListAndStayUnique) {
  auto empty = words();
  ASSERT_EQ(empty.status, 200) << empty.detail();
  EXPECT_EQ(empty.body["project"], json::array());
  EXPECT_EQ(empty.body["personal"], json::array());
  EXPECT_FALSE(empty.body["language"].get<std::string>().empty());

  ASSERT_EQ(add("Ardenwyr").status, 200);
  ASSERT_EQ(add("  Zoë ").status, 200);
  ASSERT_EQ(add("Ardenwyr").status, 200);
  auto reply = add("couldn’t", "personal");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["project"].get<Words>(), (Words{"Ardenwyr", "Zoë"}));
  EXPECT_EQ(reply.body["personal"].get<Words>(), Words{"couldn’t"});
  EXPECT_EQ(read_text(root / "dictionary.txt"), "Ardenwyr\nZoë\n");
  EXPECT_EQ(read_text(personal_file()), "couldn’t\n");

  ASSERT_EQ(remove("Ardenwyr").status, 200);
  EXPECT_EQ(words().body["project"].get<Words>(), Words{"Zoë"});
  EXPECT_EQ(remove("never-added").status, 200);
}

TEST_F(SpellingApi, AHandEditedListKeepsItsCommentsAndLinesThroughAddAndRemove) {
  write_text(root / "dictionary.txt", "# places\r\nVelmora\n\n  Quill  \nVelmora\n# end");
  EXPECT_EQ(words().body["project"].get<Words>(), (Words{"Velmora", "Quill"}));
  ASSERT_EQ(add("Skyrend").status, 200);
  EXPECT_EQ(read_text(root / "dictionary.txt"), "# places\r\nVelmora\n\n  Quill  \nVelmora\n# end\nSkyrend\n");
  ASSERT_EQ(remove("Velmora").status, 200);
  EXPECT_EQ(read_text(root / "dictionary.txt"), "# places\r\n\n  Quill  \n# end\nSkyrend\n");
}

TEST_F(SpellingApi, BadWordsAndListsAreRefusedAndChangeNothing) {
  ASSERT_EQ(add("Keep").status, 200);
  const auto before = disk();
  const struct {
    json body;
    int status;
    const char* detail;
  } cases[] = {
      {{{"project_path", folder()}, {"word", "two words"}, {"dictionary", "project"}}, 400, "one word"},
      {{{"project_path", folder()}, {"word", "line\nbreak"}, {"dictionary", "project"}}, 400, "one word"},
      {{{"project_path", folder()}, {"word", "   "}, {"dictionary", "project"}}, 400, "empty"},
      {{{"project_path", folder()}, {"word", std::string(101, 'a')}, {"dictionary", "project"}}, 400, "too long"},
      {{{"project_path", folder()}, {"word", "#tag"}, {"dictionary", "project"}}, 400, "#"},
      {{{"project_path", folder()}, {"word", "ok"}, {"dictionary", "global"}}, 400, "dictionary"},
      {{{"project_path", folder()}, {"word", 7}, {"dictionary", "project"}}, 422, "word"},
      {{{"project_path", folder()}, {"word", "ok"}}, 422, "dictionary"},
      {{{"project_path", "/nowhere/at/all"}, {"word", "ok"}, {"dictionary", "project"}}, 404, ""},
  };
  for (const auto& each : cases) {
    auto reply = service.post("/api/spelling/words", each.body);
    EXPECT_EQ(reply.status, each.status) << each.body.dump();
    EXPECT_NE(reply.detail().find(each.detail), std::string::npos) << reply.detail();
  }
  // A link in the list's place is never written through.
  fs::remove(root / "dictionary.txt");
  fs::create_symlink(service_home() / "elsewhere.txt", root / "dictionary.txt");
  EXPECT_EQ(add("Through").status, 400);
  EXPECT_FALSE(fs::exists(service_home() / "elsewhere.txt"));
  fs::remove(root / "dictionary.txt");
  write_text(root / "dictionary.txt", "Keep\n");
  EXPECT_EQ(disk(), before);
}

TEST_F(SpellingApi, TheStorysNamesAndAliasesFollowTheProfiles) {
  auto zoe = create("character", "Zoë Marchetti-Vale").body;
  ASSERT_EQ(create("location", "Port “Skyrend”").status, 200);
  ASSERT_EQ(create("lore", "The Ember Rite").status, 200);
  ASSERT_EQ(create("relationship", "Zoë & Orrin").status, 200);
  Words found = names();
  for (const char* word : {"Zoë", "Marchetti-Vale", "Marchetti", "Vale", "Skyrend", "Ember", "Orrin"})
    EXPECT_NE(std::find(found.begin(), found.end(), word), found.end()) << word;

  // Aliases as a list or as one text; a saved profile's new name replaces its old one.
  zoe["aliases"] = json::array({"Zee", "the Duchess of Ombra"});
  zoe["name"] = "Zoë Ashgrove";
  const auto saved = save(zoe);
  ASSERT_EQ(saved.status, 200) << saved.detail();
  found = names();
  for (const char* word : {"Zee", "Duchess", "Ombra", "Ashgrove"})
    EXPECT_NE(std::find(found.begin(), found.end(), word), found.end()) << word;
  EXPECT_EQ(std::find(found.begin(), found.end(), "Marchetti"), found.end());

  // The new name moved the file: it is removed under the name the save gave it.
  ASSERT_EQ(ProfilesApi::remove("character", saved.body["filename"]).status, 200);
  found = names();
  EXPECT_EQ(std::find(found.begin(), found.end(), "Ashgrove"), found.end());
  EXPECT_EQ(std::find(found.begin(), found.end(), "Zee"), found.end());
}

TEST(SpellingNames, NameWordsSplitAtBlanksAndPunctuationKeepingApostrophesAndHyphens) {
  const std::pair<const char*, Words> cases[] = {
      {"Kael Ardent", {"Kael", "Ardent"}},
      {"  O'Brien,  the Elder ", {"O'Brien", "the", "Elder"}},
      {"D’Arcy’s", {"D’Arcy’s"}},
      {"Anne-Marie", {"Anne-Marie", "Anne", "Marie"}},
      {"“Nightfall” — the Ship", {"Nightfall", "the", "Ship"}},
      {"-dash- 'quoted'", {"dash", "quoted"}},
      {"", {}},
  };
  for (const auto& [name, words] : cases) EXPECT_EQ(spelling::name_words(name), words) << name;
}

TEST(SpellingLanguages, EveryInstalledDictionaryIsOffered) {
  TestService service;
  auto languages = service.get("/api/spelling/languages", {});
  ASSERT_EQ(languages.status, 200);
  Words installed = languages.body["languages"].get<Words>();
  // The project's install script brings these.
  for (const char* tag : {"en_US", "en_GB", "es_ES"})
    EXPECT_NE(std::find(installed.begin(), installed.end(), tag), installed.end()) << tag;
  EXPECT_TRUE(languages.body["system"].is_string());
}

TEST(SpellingCheck, EachLanguageJudgesItsOwnWords) {
  TestService service;
  const struct {
    const char* language;
    Words words;
    Words misspelled;
  } cases[] = {
      // Debian's American list spells it "naive".
      {"en_US", {"color", "colour", "recieve", "couldn’t", "couldn't", "naïve", "color"}, {"colour", "recieve", "naïve"}},
      {"en_GB", {"colour", "color", "organise"}, {"color"}},
      {"es_ES", {"año", "niños", "casa", "recieve", "anio"}, {"recieve", "anio"}},
      {"es_MX", {"año"}, {}},
      {"en_US", {}, {}},
  };
  for (const auto& each : cases) {
    auto reply = service.post("/api/spelling/check", {{"language", each.language}, {"words", each.words}});
    ASSERT_EQ(reply.status, 200) << reply.detail();
    EXPECT_EQ(reply.body["misspelled"].get<Words>(), each.misspelled) << each.language;
  }
  auto suggest = service.post("/api/spelling/suggest", {{"language", "en_US"}, {"word", "recieve"}});
  ASSERT_EQ(suggest.status, 200);
  EXPECT_TRUE(suggest.body["misspelled"].get<bool>());
  Words suggestions = suggest.body["suggestions"].get<Words>();
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions.front(), "receive");
  EXPECT_LE(suggestions.size(), 6u);
  auto known = service.post("/api/spelling/suggest", {{"language", "es_ES"}, {"word", "niños"}});
  EXPECT_FALSE(known.body["misspelled"].get<bool>());
  EXPECT_EQ(known.body["suggestions"], json::array());
}

TEST(SpellingCheck, BadRequestsGetAClearRefusal) {
  TestService service;
  const struct {
    const char* path;
    json body;
    int status;
  } cases[] = {
      {"/api/spelling/check", {{"language", "xh_ZA"}, {"words", {"molo"}}}, 404},
      {"/api/spelling/check", {{"language", "../../etc/passwd"}, {"words", {"a"}}}, 400},
      {"/api/spelling/check", {{"language", "en_US"}}, 422},
      {"/api/spelling/check", {{"language", "en_US"}, {"words", {1, 2}}}, 422},
      {"/api/spelling/check", {{"language", "en_US"}, {"words", {"two words"}}}, 400},
      {"/api/spelling/check", {{"language", "en_US"}, {"words", {std::string(500, 'a')}}}, 400},
      {"/api/spelling/check", {{"language", "en_US"}, {"words", Words(5001, "word")}}, 400},
      {"/api/spelling/suggest", {{"language", "en_US"}, {"word", ""}}, 400},
      {"/api/spelling/suggest", {{"word", "recieve"}}, 422},
  };
  for (const auto& each : cases) {
    auto reply = service.post(each.path, each.body);
    EXPECT_EQ(reply.status, each.status) << each.body.dump().substr(0, 200);
    EXPECT_FALSE(reply.detail().empty());
  }
  auto none = service.post("/api/spelling/check", {{"language", "xh_ZA"}, {"words", {"molo"}}});
  EXPECT_NE(none.detail().find("No spelling dictionary is installed for xh_ZA"), std::string::npos);
}

TEST_F(SpellingApi, TheProjectLanguageIsASettingCheckedForItsShape) {
  auto saved = service.put("/api/projects/settings", {{"root_path", folder()}, {"language", "es_ES"}});
  ASSERT_EQ(saved.status, 200) << saved.detail();
  EXPECT_EQ(saved.body["language"], "es_ES");
  EXPECT_EQ(words().body["language"], "es_ES");
  for (const char* bad : {"spanish", "es-ES", "es_ES.UTF-8", ""})
    EXPECT_EQ(service.put("/api/projects/settings", {{"root_path", folder()}, {"language", bad}}).status, 422) << bad;
  EXPECT_EQ(service.get("/api/projects/settings", {{"root_path", folder()}}).body["language"], "es_ES");
}

}  // namespace
}  // namespace tessaly::testing
