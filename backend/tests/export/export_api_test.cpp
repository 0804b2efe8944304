// The combined Markdown and plain-text exports, the choice of chapters and extras, atomic
// replacement of the previous export, and snapshots.
#include "export_fixture.hpp"

#include <set>

#include "core/clock.hpp"

namespace tessaly::testing {
namespace {

using ExportApi = ExportTest;

// Covers which chapters are picked, their order, and how extras are appended after them. The
// summary of 01-arrival.md exists on disk but its chapter is not in the request, so its text must
// not turn up.
TEST_F(ExportApi, MarkdownJoinsTheChosenChaptersInManuscriptOrderWithTheirExtras) {
  write_text(root / "summaries" / "chapters" / "03-the-end.md", "# Gist\nIt ends.");
  write_text(root / "summaries" / "chapters" / "01-arrival.md", "Not chosen.");
  write_text(root / "profiles" / "character" / "kael.md", "---\nname: Kael\n---\n## Overview\nA thief.\n");
  // The list names 03-the-end.md first and again last. The reply counts 2 chapters and the text
  // below puts "No heading" before "The End", so the list works as a set and the manuscript order
  // decides the sequence.
  auto reply = export_as("full-manuscript", {{"format", "markdown"},
                                             {"chapter_filenames", {"03-the-end.md", "02-no-heading.md", "03-the-end.md"}},
                                             {"include_chapter_summaries", true},
                                             {"include_profiles", true}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["export_type"], "full-manuscript");
  EXPECT_EQ(reply.body["output_path"], (root / "exports" / "Book.md").string());
  EXPECT_EQ(reply.body["message"], "Exported 2 chapters to exports/Book.md.");
  std::string text = read_text(root / "exports" / "Book.md");
  // Comparing the whole text pins the blank lines too. The file without a heading takes its title
  // from its file name, front matter is gone, and headings inside extras sink two levels to fit
  // under their section: "# Gist" becomes "### Gist" and "## Overview" becomes "#### Overview".
  EXPECT_EQ(text,
            "# Book\n\n"
            "# No heading\n\nJust prose, no heading. Kaël's café.\n\n3. three\n4. four\n\n"
            "# The End\n\n## Coda\n\nDone.\n\n"
            "# Chapter Summaries\n\n## The End\n\n### Gist\nIt ends.\n\n"
            "# Profiles\n\n## Character\n\n### Kael\n\n#### Overview\nA thief.\n");
}

TEST_F(ExportApi, PlainTextDropsMarkupAndCentresSceneBreaks) {
  write_text(root / "notes" / "research.md", "Tides run twice a day.");
  auto reply = export_as("full-manuscript", {{"format", "txt"},
                                             {"chapter_filenames", {"01-arrival.md"}},
                                             {"include_notes", true}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  std::string text = read_text(root / "exports" / "Book.txt");
  // Each piece is searched for separately, so the order of the pieces is not checked. Underlines
  // are as long as their title (7 signs for "Arrival"), a link keeps its target in brackets while
  // an image keeps just its description, the \x01 byte disappears and the invalid \xff byte
  // becomes the replacement character U+FFFD.
  for (const char* expected :
       {"Book\n====\n", "Arrival\n=======\n\nRain on Salt Harbour, and no ship.\nA second line.\n",
        "    She said: \"Wait & see: 1 < 2 > 0.\"", "- rope\n- tar\n  1. first\n  2. second",
        "\n                                 * * *\n",
        "See the map (https://example.com/map?a=1&b=two words) or notes (notes.md) and a gull.",
        "\n<div>raw html</div>\n", "\n    code line\n", "Control char and bad \xEF\xBF\xBD byte, tab\there, line\nbreak.",
        "Notes\n=====\n", "Outline\n-------\n", "Style Guide\n-----------\n", "Research\n--------\n\nTides"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected;
  }
  EXPECT_EQ(text.find("**"), std::string::npos);
  EXPECT_EQ(text.find("target_word_count"), std::string::npos);  // the outline's header stays out
}

TEST_F(ExportApi, ExtrasStayOutOfWordAndEbookFiles) {
  // A null chapter list means every chapter, hence the 3 in the message. The notes option is
  // accepted for docx and has no effect, rather than failing the request.
  auto reply = export_as("full-manuscript", {{"format", "docx"}, {"include_notes", true}, {"chapter_filenames", nullptr}});
  ASSERT_EQ(reply.status, 200);
  auto files = unzip(root / "exports" / "Book.docx");
  EXPECT_EQ(files["word/document.xml"].data.find("Style Guide"), std::string::npos);
  EXPECT_EQ(reply.body["message"], "Exported 3 chapters to exports/Book.docx.");
}

TEST_F(ExportApi, BadRequestsAreRefusedAndWriteNothing) {
  // Taken before the first request and compared after the last refused one, so a file left behind
  // by any case in the table shows up.
  auto before = disk();
  struct Case {
    json body;
    int status;
  };
  // 422 is for a value of the wrong type or outside the known choices, including a missing format;
  // 400 is for a well-typed request that cannot be carried out; 404 is for a chapter that does not
  // exist. An empty list is refused with 400, unlike null, which selects everything.
  const Case cases[] = {
      {{{"format", "odt"}}, 422},
      {{{"format", "docx"}, {"docx_style", "fancy"}}, 422},
      {{{"format", "pdf"}, {"pdf_trim", "b5"}}, 422},
      {{{"format", "pdf"}, {"pdf_trim", 6}}, 422},
      {{{"chapter_filenames", nullptr}}, 422},
      {{{"format", "markdown"}, {"chapter_filenames", json::array()}}, 400},
      {{{"format", "markdown"}, {"chapter_filenames", {"09-missing.md"}}}, 404},
      {{{"format", "markdown"}, {"chapter_filenames", {"../project.json"}}}, 400},
      {{{"format", "markdown"}, {"chapter_filenames", "01-arrival.md"}}, 422},
      {{{"format", "markdown"}, {"include_notes", "yes"}}, 422},
  };
  for (const auto& c : cases) {
    for (const char* kind : {"full-manuscript", "snapshot"}) {
      // Both endpoints must answer each body alike. export_as takes its body by value, so the
      // folder path it adds never reaches the case, and the failure message prints the case as
      // written in the table.
      auto reply = export_as(kind, c.body);
      EXPECT_EQ(reply.status, c.status) << kind << " " << c.body.dump();
      EXPECT_FALSE(reply.detail().empty());
    }
  }
  // Posted directly because export_as would overwrite folder_path with the real project.
  auto outside = service.post("/api/export/full-manuscript", {{"folder_path", (root / "nope").string()}, {"format", "txt"}});
  EXPECT_EQ(outside.status, 404);
  EXPECT_EQ(disk(), before);

  // This changes the disk, so it has to come after the comparison with the earlier state. A
  // missing manuscript folder is reported like an empty one, with a 400 and a readable message.
  fs::remove_all(manuscript());
  auto empty = export_as("full-manuscript", {{"format", "epub"}});
  EXPECT_EQ(empty.status, 400);
  EXPECT_EQ(empty.detail(), "There are no chapters in manuscript/ to export.");
}

TEST_F(ExportApi, ACrashMidExportLeavesThePreviousExportWhole) {
  for (const char* format : {"markdown", "epub"}) {
    SCOPED_TRACE(format);
    fs::path first = exported(format);
    std::string previous = read_text(first);
    // The extra chapter makes the next export differ from the previous one. Without it, an
    // unchanged file would prove nothing, because a finished export could hold the same text.
    write_text(manuscript() / "04-more.md", "# More\n\nNew words.\n");
    core::testing::set_before_rename_hook([] { throw std::runtime_error("power cut"); });
    auto reply = export_as("full-manuscript", {{"format", format}});
    // The hook is cleared before the checks because the export at the end of the loop has to go
    // through.
    core::testing::set_before_rename_hook({});
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(read_text(first), previous);
    EXPECT_NE(read_text(exported(format)), previous);  // and the next export replaces it
    // Puts the manuscript back so that the second format starts from the same three chapters as
    // the first.
    fs::remove(manuscript() / "04-more.md");
  }
}

TEST_F(ExportApi, SnapshotsAreNewDatedFoldersEvenInTheSameSecond) {
  // Freezing the clock gives both snapshots the same second, which forces the name clash this test
  // is about.
  core::testing::set_clock([] { return core::TimePoint(std::chrono::seconds(1740820200)); });
  write_text(root / "summaries" / "chapters" / "01-arrival.md", "Gist.");
  write_text(root / "summaries" / "scenes" / "01-arrival" / "01.md", "---\ntitle: Rain\n---\nScene.");
  write_text(root / "summaries" / "chapters" / "03-the-end.md", "Not chosen.");
  json body = {{"format", "markdown"},
               {"chapter_filenames", {"01-arrival.md"}},
               {"include_chapter_summaries", true},
               {"include_scene_summaries", true},
               {"include_notes", true}};
  auto first = export_as("snapshot", body);
  auto second = export_as("snapshot", body);
  // Reset before the assertions: a failed ASSERT leaves the test at once, and the frozen clock
  // would then leak into later tests.
  core::testing::set_clock({});
  ASSERT_EQ(first.status, 200) << first.detail();
  ASSERT_EQ(second.status, 200) << second.detail();
  EXPECT_EQ(first.body["export_type"], "snapshot");
  fs::path one = first.body["output_path"].get<std::string>();
  fs::path two = second.body["output_path"].get<std::string>();
  EXPECT_NE(one, two);
  // The reply holds a resolved path, so the expected folder is resolved as well; otherwise a link
  // somewhere above the project root would make equal folders compare unequal.
  EXPECT_EQ(one.parent_path(), fs::weakly_canonical(root / "exports"));
  // The frozen time is 1 March 2025, 09:10 UTC. Only the year and the first digit of the month are
  // checked, so the test passes in any time zone, even one where it is still February.
  EXPECT_TRUE(one.filename().string().starts_with("snapshot-2025-0"));
  // On a clash the later folder gets " 2" after the full name; the earlier snapshot is neither
  // reused nor merged into.
  EXPECT_EQ(two.filename().string(), one.filename().string() + " 2");
  EXPECT_EQ(first.body["message"], "Snapshot saved: 1 chapter and project.json in exports/" + one.filename().string() + "/.");

  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(two))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), two).string());
  // An exact set, so an extra file fails as surely as a missing one. The summary of 03-the-end.md
  // is left out because its chapter was not chosen, and scene summaries are found through a folder
  // named after the chapter file without its extension.
  EXPECT_EQ(files, (std::set<std::string>{"project.json", "manuscript/01-arrival.md",
                                          "summaries/chapters/01-arrival.md", "summaries/scenes/01-arrival/01.md",
                                          "notes/outline.md", "notes/style-guide.md"}));
  // A snapshot keeps the source files byte for byte, even though the request names an export
  // format.
  EXPECT_EQ(read_text(two / "manuscript" / "01-arrival.md"), read_text(manuscript() / "01-arrival.md"));
  EXPECT_EQ(read_text(two / "project.json"), read_text(root / "project.json"));
}

TEST_F(ExportApi, LinksOutOfTheProjectStayOutOfExtrasAndSnapshots) {
  write_text(service_home() / "private" / "diary.md", "SECRET");
  fs::create_directory_symlink(service_home() / "private", root / "profiles" / "borrowed");
  fs::create_symlink(service_home() / "private" / "diary.md", root / "notes" / "diary.md");
  // The folder must go first, since a symlink cannot be created where something already exists.
  // This covers a familiar profile folder that is itself a link, besides the unfamiliar linked
  // folder and the single linked note above.
  fs::remove_all(root / "profiles" / "lore");
  fs::create_directory_symlink(service_home() / "private", root / "profiles" / "lore");
  json body = {{"format", "markdown"}, {"include_notes", true}, {"include_profiles", true}};
  // A link leading outside is skipped quietly: the export still succeeds instead of refusing the
  // whole project.
  ASSERT_EQ(export_as("full-manuscript", body).status, 200);
  EXPECT_EQ(read_text(root / "exports" / "Book.md").find("SECRET"), std::string::npos);
  auto snapshot = export_as("snapshot", body);
  ASSERT_EQ(snapshot.status, 200);
  for (const auto& entry : fs::recursive_directory_iterator(snapshot.body["output_path"].get<std::string>())) {
    // is_regular_file follows links, so a note copied as a link would still be opened and its text
    // found.
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(read_text(entry.path()).find("SECRET"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace tessaly::testing
