// The window's spell checker follows the page's: the bridge call is checked, and the word list it
// writes is the one Enchant (WebKit's checker) reads, even when it changes twice in one second.
#include "spelling.hpp"

#include <enchant.h>
#include <gtest/gtest.h>

#include <fstream>

namespace tessaly::host {
namespace {

using nlohmann::json;

TEST(SpellingBridge, AcceptsALanguageAndWordsAndRefusesTheRest) {
  auto ok = parse_bridge_request(json::parse(
      R"({"call":"setSpelling","args":{"language":"en_GB","words":["Zoë","couldn’t","Ardenwyr"]}})"));
  // Stops on a refusal, because the next line dereferences the optional.
  ASSERT_TRUE(ok.request) << ok.refusal;
  const auto& request = std::get<SetSpellingRequest>(*ok.request);
  EXPECT_EQ(request.language, "en_GB");
  EXPECT_EQ(request.words, (std::vector<std::string>{"Zoë", "couldn’t", "Ardenwyr"}));

  // Each row breaks one rule and keeps the rest valid, so the expected text, matched as a
  // substring, shows which check refused it.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"language":"../../etc","words":[]})", "language must be"},
      {R"({"language":"en-US","words":[]})", "language must be"},
      {R"({"words":[]})", "language must be"},
      {R"({"language":"en_US"})", "words must be a list"},
      {R"({"language":"en_US","words":"Zoë"})", "words must be a list"},
      {R"({"language":"en_US","words":["two words"]})", "each word"},
      {R"({"language":"en_US","words":["line\nbreak"]})", "each word"},
      {R"({"language":"en_US","words":[""]})", "each word"},
      {R"({"language":"en_US","words":[7]})", "each word"},
      {R"({"language":"en_US","words":[],"path":"/tmp"})", "unknown argument path"},
  };
  for (const auto& [args, reason] : refused) {
    auto parsed = parse_bridge_request(json{{"call", "setSpelling"}, {"args", json::parse(args)}});
    EXPECT_FALSE(parsed.request) << args;
    EXPECT_NE(parsed.refusal.find(reason), std::string::npos) << args << ": " << parsed.refusal;
  }
}

class EnchantFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessaly-enchant-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and holds the
    // real path afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // Has to be set before a test creates its broker, so that Enchant looks for word lists here
    // and not in the user's own configuration.
    g_setenv("ENCHANT_CONFIG_DIR", folder.c_str(), TRUE);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
};

TEST_F(EnchantFolder, WordsWrittenForALanguageAreAcceptedByEnchantAtOnce) {
  std::string error;
  ASSERT_TRUE(write_word_list(folder, "en_US", {"Ardenwyr", "Zoë"}, error)) << error;
  EXPECT_EQ(word_list_text({"Ardenwyr", "Zoë"}), "Ardenwyr\nZoë\n");

  EnchantBroker* broker = enchant_broker_init();
  ASSERT_TRUE(enchant_broker_dict_exists(broker, "en_US")) << "hunspell-en-us is installed by the project's script";
  EnchantDict* dict = enchant_broker_request_dict(broker, "en_US");
  ASSERT_NE(dict, nullptr);
  // Enchant returns 0 for a known word, a positive number for an unknown one and a negative one on
  // error, so an error counts as unknown. The length is in bytes: "Zoë" is 4 in UTF-8.
  auto known = [&](const std::string& word) { return enchant_dict_check(dict, word.data(), word.size()) == 0; };
  EXPECT_TRUE(known("Ardenwyr"));
  EXPECT_TRUE(known("Zoë"));
  // Not in the written list, so it has to come from the installed dictionary.
  EXPECT_TRUE(known("receive"));
  EXPECT_FALSE(known("Velmorrath"));

  // Added in the same second, with one word taken away: the window sees both changes.
  ASSERT_TRUE(write_word_list(folder, "en_US", {"Zoë", "Velmorrath"}, error)) << error;
  // The same dict is still open, so these two checks pass only if Enchant rereads the changed file
  // by itself.
  EXPECT_TRUE(known("Velmorrath"));
  EXPECT_FALSE(known("Ardenwyr"));

  // The dictionary came from this broker, so it is released first.
  enchant_broker_free_dict(broker, dict);
  enchant_broker_free(broker);
}

TEST_F(EnchantFolder, ABadLanguageOrFolderIsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(write_word_list(folder, "../x", {"a"}, error));
  EXPECT_FALSE(error.empty());
  // A regular file cannot contain a folder, so with a valid language the second refusal has to
  // come from the path.
  std::ofstream(folder / "file") << "x";
  // Cleared so that the first refusal's message cannot satisfy the last check.
  error.clear();
  EXPECT_FALSE(write_word_list(folder / "file" / "below", "en_US", {"a"}, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tessaly::host
