// Project search: literal matching over tricky text, the hits' lines and columns, which files
// are read, and bad requests.
#include <fstream>
#include <functional>

#include "support/project_fixture.hpp"

#include "search/text_match.hpp"

namespace tessaly::testing {
namespace {

// One row of the matcher table: the text, the query with its two switches, and where each match
// must begin.
struct MatchCase {
  const char* name;
  const char* text;
  const char* query;
  bool case_sensitive;
  bool whole_word;
  std::vector<size_t> starts;  // byte offsets
};

TEST(Matcher, FindsLiteralTextWithCaseAndWholeWordSwitches) {
  // Offsets count UTF-8 bytes, not characters. In "ÉLAN élan Élan" the É takes two bytes, so each
  // word is five bytes long and the matches start at 0, 6 and 12. Curly quotes and the long dash
  // take three bytes each, which puts the two matches in their row at 3 and 12. The "\xff" literal
  // is closed before "cat" because a hex escape would otherwise swallow the letters c and a.
  const MatchCase cases[] = {
      {"plain", "a cat sat", "cat", false, false, {2}},
      {"case folded", "Cat CAT cat", "cAt", false, false, {0, 4, 8}},
      {"case kept", "Cat CAT cat", "cat", true, false, {8}},
      {"accented capitals fold", "ÉLAN élan Élan", "élan", false, false, {0, 6, 12}},
      {"greek and cyrillic fold", "ΛΌΓΟΣ? no: ΑΒΓ абв АБВ", "αβγ", false, false, {16}},
      {"cyrillic", "Москва москва", "МОСКВА", false, false, {0, 13}},
      {"no overlap", "aaaa", "aa", false, false, {0, 2}},
      {"pattern characters are literal", "a.b a*b (x)", "(x)", false, false, {8}},
      {"whole word next to punctuation", "cat, (cat) cats bobcat cat.", "cat", false, true,
       {0, 6, 23}},
      {"whole word: accented letters are letters", "café cafébar cafés", "café", false, true,
       {0}},
      {"whole word: letters after an accented word", "écart xécart", "écart", false, true, {0}},
      {"whole word: underscore and digits join", "_cat cat2 cat", "cat", false, true, {10}},
      {"whole word: curly quotes and dashes do not", "“cat”—cat", "cat", false, true, {3, 12}},
      {"query longer than text", "ca", "cat", false, false, {}},
      {"stray bytes in text", "\xff" "cat\xfe", "cat", false, true, {1}},
  };
  for (const auto& c : cases) {
    search::Matcher matcher(c.query, c.case_sensitive, c.whole_word);
    std::vector<size_t> starts;
    // The comma expression returns true after each push. Rows with several starts pass only if
    // true lets the walk go on to the next match.
    matcher.for_each(c.text, [&](size_t start) { return starts.push_back(start), true; });
    EXPECT_EQ(starts, c.starts) << c.name;
  }
}

// Sends searches through the HTTP service against the project that the base fixture sets up.
class SearchApi : public ProjectTest {
 protected:
  // Both switches are sent with each request; left at their defaults, the search folds case and
  // also matches inside words.
  Reply find(const std::string& query, bool case_sensitive = false, bool whole_word = false) {
    return service.post("/api/search/find", {{"project_path", root.string()},
                                             {"query", query},
                                             {"case_sensitive", case_sensitive},
                                             {"whole_word", whole_word}});
  }
  // Keeps the order of the reply, so comparing the result with a list checks the order of the
  // files as well as their names.
  static std::vector<std::string> files_of(const Reply& reply) {
    std::vector<std::string> files;
    for (const auto& file : reply.body["matches"]) files.push_back(file["file_relpath"]);
    return files;
  }
};

TEST_F(SearchApi, HitsCarryLineNumbersColumnsAndTheirLines) {
  // The CRLF line ends must not leak into the reply: the contexts compared below hold no carriage
  // return.
  write_text(manuscript() / "01-a.md",
             "Mara came first.\r\n"      // line 1: a match at the line start
             "Then 🙂 Éva met mara\r\n"  // line 2: columns count UTF-16 units; match at line end
             "\r\n"
             "end");
  auto reply = find("mara");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["total_hits"], 2);
  ASSERT_EQ(reply.body["matches"].size(), 1u);
  const auto& file = reply.body["matches"][0];
  EXPECT_EQ(file["file_relpath"], "manuscript/01-a.md");
  EXPECT_EQ(file["count"], 2);
  const auto& first = file["hits"][0];
  EXPECT_EQ(first["line"], 1);
  // Lines count from 1 but columns from 0.
  EXPECT_EQ(first["col"], 0);
  EXPECT_EQ(first["match_length"], 4);
  // The first line has nothing before it, and a missing neighbour is sent as an empty string.
  EXPECT_EQ(first["context_before"], "");
  EXPECT_EQ(first["context_match"], "Mara came first.");
  EXPECT_EQ(first["context_after"], "Then 🙂 Éva met mara");
  const auto& second = file["hits"][1];
  EXPECT_EQ(second["line"], 2);
  EXPECT_EQ(second["col"], 16);  // "Then " 5, the emoji 2, " Éva met " 9
  EXPECT_EQ(second["context_before"], "Mara came first.");
  // The line after the second hit is the blank third one; "end" is a line further and must not be
  // pulled in.
  EXPECT_EQ(second["context_after"], "");

  auto accented = find("ÉVA", false, true);
  ASSERT_EQ(accented.body["total_hits"], 1);
  // Column 8 is "Then " 5, the emoji 2 and one space. The length is 3 because it too counts UTF-16
  // units, although É takes two bytes in the file.
  EXPECT_EQ(accented.body["matches"][0]["hits"][0]["col"], 8);
  EXPECT_EQ(accented.body["matches"][0]["hits"][0]["match_length"], 3);
}

TEST_F(SearchApi, ReadsTheTextFilesOfTheWritingFoldersOnly) {
  // The same text goes into each place below, so whether a file turns up depends on its location,
  // name or kind and not on its words.
  const char* text = "needle\n";
  write_text(manuscript() / "01-a.md", text);
  write_text(root / "notes" / "extra.txt", text);
  write_text(root / "summaries" / "chapters" / "01-a.md", text);
  write_text(root / "profiles" / "character" / "mara.md", text);
  write_text(root / "exports" / "book.md", text);
  write_text(root / "pipeline" / "run" / "draft.md", text);
  write_text(root / "snapshots" / "old.md", text);
  write_text(root / ".tessaly" / "snapshots" / "x" / "files" / "manuscript" / "01-a.md", text);
  // Names starting with a dot are passed over, both as a file here and as a folder in the next
  // line.
  write_text(manuscript() / ".hidden.md", text);
  write_text(root / "notes" / ".drafts" / "a.md", text);
  write_text(manuscript() / "cover.png", text);
  // The explicit length 7 keeps the zero byte, which a plain C string would lose. That byte keeps
  // the file out of the results in spite of its .md name.
  write_text(manuscript() / "binary.md", std::string("needle\0", 7));
  write_text(root / "outside.md", text);
  // Links are not followed: neither the linked file nor the linked folder, which leads to
  // exports/book.md, may appear in the results.
  fs::create_symlink(root / "outside.md", manuscript() / "02-link.md");
  fs::create_directory_symlink(root / "exports", root / "notes" / "linked");

  auto reply = find("needle");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  // The expected order goes folder by folder and is not alphabetical, since summaries come before
  // profiles.
  EXPECT_EQ(files_of(reply),
            (std::vector<std::string>{"manuscript/01-a.md", "notes/extra.txt",
                                      "summaries/chapters/01-a.md",
                                      "profiles/character/mara.md"}));
  EXPECT_FALSE(reply.body["truncated"].get<bool>());
}

TEST_F(SearchApi, FindsWhatTheFilesHoldNowAfterEveryKindOfChange) {
  const fs::path file = manuscript() / "01-a.md";
  write_text(file, "a needle here\n");
  // Runs a new search at each call, so a count remembered from an earlier state of the file would
  // show up as a mismatch.
  const auto hits = [&] { return find("needle").body["total_hits"].get<int>(); };
  ASSERT_EQ(hits(), 1);
  // The changes run in order, each starting from the file the one before left behind. The first
  // swaps "needle" for "nestle" in the same file without altering its length, so comparing sizes
  // alone would not notice it.
  const struct {
    const char* change;
    std::function<void()> make;
    // Total hits expected once the change has been made.
    int hits;
  } changes[] = {
      {"rewritten in place, same size", [&] { std::ofstream(file) << "a nestle here\n"; }, 0},
      {"replaced by a new file", [&] {
         write_text(manuscript() / "tmp", "needle, needle\n");
         // The rename puts a different file under the same path, which now holds two hits.
         fs::rename(manuscript() / "tmp", file);
       }, 2},
      {"replaced by a link", [&] {
         // The old file has to go first, because a link cannot be created over an existing path.
         fs::remove(file);
         fs::create_symlink(root / "notes" / "outline.md", file);
       }, 0},
      {"a file again", [&] { fs::remove(file), write_text(file, "needle\n"); }, 1},
      {"removed", [&] { fs::remove(file); }, 0},
  };
  for (const auto& c : changes) {
    c.make();
    EXPECT_EQ(hits(), c.hits) << c.change;
  }
}

TEST_F(SearchApi, ListsAtMostFiveThousandHitsButCountsThemAll) {
  std::string many;
  // Two hits on each of 3000 lines make 6000 per file and 12000 for the two files.
  for (int i = 0; i < 3000; ++i) many += "zorb zorb\n";
  write_text(manuscript() / "01-a.md", many);
  write_text(manuscript() / "02-b.md", many);
  auto reply = find("zorb");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body["total_hits"], 12000);
  EXPECT_TRUE(reply.body["truncated"].get<bool>());
  // The limit covers the whole reply, not each file: the first file uses up all 5000 places, so
  // the second is still listed with its count of 6000 but with no hits.
  EXPECT_EQ(reply.body["matches"][0]["hits"].size(), 5000u);
  EXPECT_EQ(reply.body["matches"][1]["count"], 6000);
  EXPECT_EQ(reply.body["matches"][1]["hits"].size(), 0u);
}

TEST_F(SearchApi, RefusesBadRequestsClearly) {
  // Status 400 answers a query of the right type whose value is refused: empty, spanning two
  // lines, or 1001 characters long. Status 422 answers a member that is missing or of the wrong
  // type, and 404 a project folder that does not exist.
  EXPECT_EQ(find("").status, 400);
  EXPECT_EQ(find("two\nlines").status, 400);
  EXPECT_EQ(find(std::string(1001, 'x')).status, 400);
  EXPECT_EQ(service.post("/api/search/find", {{"project_path", root.string()}}).status, 422);
  EXPECT_EQ(service.post("/api/search/find", {{"project_path", root.string()}, {"query", 5}}).status,
            422);
  EXPECT_EQ(service
                .post("/api/search/find",
                      {{"project_path", root.string()}, {"query", "ab"}, {"whole_word", "yes"}})
                .status,
            422);
  EXPECT_EQ(
      service.post("/api/search/find", {{"project_path", "/nowhere/at/all"}, {"query", "ab"}}).status,
      404);
  // Finding nothing is a success, and the matches are then an empty array rather than null.
  auto none = find("zz-not-there");
  EXPECT_EQ(none.status, 200);
  EXPECT_EQ(none.body["total_hits"], 0);
  EXPECT_EQ(none.body["matches"], json::array());
}

}  // namespace
}  // namespace tessaly::testing
