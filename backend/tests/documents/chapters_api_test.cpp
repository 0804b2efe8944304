// Chapters and notes over HTTP: listing, reading, saving, creating, renaming, deleting.
#include <sys/stat.h>

#include "support/project_fixture.hpp"

#include "documents/chapters.hpp"

namespace tessaly::testing {
namespace {

using ChaptersApi = ProjectTest;

// The title is the first line that starts with a single "#", a space and some text, outside a code
// fence. Without one it is made from the file name: the leading number goes, separators become
// spaces and the first letter is raised, so "03-the-long-night.md" gives "The long night".
TEST(ChapterTitle, HeadingElseFileName) {
  struct Case {
    const char* content;
    const char* filename;
    const char* title;
  };
  // The near misses matter most here: a second-level heading, a "#" with no space after it, a "#"
  // with no text and a heading inside a fence must all fall through to the file name.
  const Case cases[] = {
      {"# Night Falls\ntext", "01-x.md", "Night Falls"},
      {"text\n#   Spaced   \n", "01-x.md", "Spaced"},
      {"## Second level only\n#NoSpace\n", "03-the-long-night.md", "The long night"},
      {"#\n# \n", "12_a_b.md", "A b"},
      {"```\n# fenced\n```\n", "notes.md", "Notes"},
      {"", "7-seven.md", "Seven"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(documents::chapter_title(c.content, c.filename), c.title) << c.filename;
}

// One chapter's life in order. Each step works on the files the step before left behind, so moving
// a step changes the numbers expected later.
TEST_F(ChaptersApi, CreateRenameDeleteRoundTrip) {
  json one = create_chapter("The Long Night");
  EXPECT_EQ(one["filename"], "01-the-long-night.md");
  EXPECT_EQ(one["title"], "The Long Night");
  EXPECT_EQ(one["path"], (manuscript() / "01-the-long-night.md").string());
  // The title is stored as the heading in the text, followed by a blank line. Listing and reading
  // get it back from there.
  EXPECT_EQ(read_text(manuscript() / "01-the-long-night.md"), "# The Long Night\n\n");
  json two = create_chapter("Dawn!");
  // Punctuation is left out of the file name: "Dawn!" becomes "dawn".
  EXPECT_EQ(two["filename"], "02-dawn.md");

  // A rename changes the heading and leaves the file name alone, so the old name still finds the
  // chapter afterwards. Spaces around the new title are trimmed.
  auto renamed =
      service.post("/api/documents/rename-chapter", {{"folder_path", root.string()},
                                                     {"filename", "01-the-long-night.md"},
                                                     {"new_title", "  A Longer Night "}});
  ASSERT_EQ(renamed.status, 200) << renamed.detail();
  EXPECT_EQ(renamed.body["title"], "A Longer Night");
  EXPECT_EQ(read_text(manuscript() / "01-the-long-night.md"), "# A Longer Night\n\n");

  auto list = service.get("/api/documents/chapters", {{"folder_path", root.string()}});
  ASSERT_EQ(list.body.size(), 2u);
  EXPECT_EQ(list.body[0]["title"], "A Longer Night");
  EXPECT_EQ(list.body[1]["filename"], "02-dawn.md");

  auto deleted = service.del("/api/documents/chapter",
                             {{"folder_path", root.string()}, {"filename", "02-dawn.md"}});
  EXPECT_EQ(deleted.status, 200);
  EXPECT_FALSE(fs::exists(manuscript() / "02-dawn.md"));
  // Deleting twice is not a silent success: the second call answers 404 with a message.
  auto again = service.del("/api/documents/chapter",
                           {{"folder_path", root.string()}, {"filename", "02-dawn.md"}});
  EXPECT_EQ(again.status, 404);
  EXPECT_FALSE(again.detail().empty());
  // The freed number is not reused before the highest one: order stays creation order.
  EXPECT_EQ(create_chapter("Three")["filename"], "02-three.md");
  // The number comes from the files present now. Deleting 02 left 01 as the highest, so "Three"
  // took 02, and "Four" then takes 03.
  EXPECT_EQ(create_chapter("Four")["filename"], "03-four.md");
}

// The next number is the highest one plus one, not the count of chapters: with 07-late.md as the
// only chapter, the new one is 08. The text file does not count.
TEST_F(ChaptersApi, NewChapterTakesTheNumberAfterTheHighest) {
  write_text(manuscript() / "07-late.md", "text");
  write_text(manuscript() / "notes.txt", "not a chapter");
  EXPECT_EQ(create_chapter("Next")["filename"], "08-next.md");
  EXPECT_EQ(create_chapter("Next")["filename"], "09-next.md");
  // A title of nothing but white space counts as blank and is refused.
  auto blank = service.post("/api/documents/create-chapter",
                            {{"folder_path", root.string()}, {"title", " \n "}});
  EXPECT_EQ(blank.status, 400);
}

TEST_F(ChaptersApi, ListHoldsOnlyMarkdownFilesInNameOrderWithTheirTitles) {
  write_text(manuscript() / "10-b.md", "no heading here\n");
  // The fenced "# not this" comes first in the file, so a plain search for the first "# " line
  // would give the wrong title.
  write_text(manuscript() / "02-a.md", "intro\n```\n# not this\n```\n# Real Title\n");
  write_text(manuscript() / "readme.txt", "x");
  // A folder and a link whose names end in ".md" pass a check of the extension alone. The list
  // must leave them out by file type, even though this link points inside the project.
  fs::create_directories(manuscript() / "folder.md");
  fs::create_symlink(root / "notes" / "outline.md", manuscript() / "99-link.md");
  auto list = service.get("/api/documents/chapters", {{"folder_path", root.string()}});
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.body.size(), 2u);
  EXPECT_EQ(list.body[0]["filename"], "02-a.md");
  EXPECT_EQ(list.body[0]["title"], "Real Title");
  EXPECT_EQ(list.body[1]["filename"], "10-b.md");
  // With no heading in the text, "10-b.md" loses its number and extension and the rest is
  // capitalised.
  EXPECT_EQ(list.body[1]["title"], "B");
}

// Numbers are compared as numbers. In plain text order "10-c.md", "100-d.md" and "11-e.md" would
// all come before "2-b.md".
TEST_F(ChaptersApi, ChaptersGoByTheNumberTheirNameStartsWith) {
  for (const char* name : {"100-d.md", "10-c.md", "11-e.md", "2-b.md", "1-a.md", "afterword.md", "99-f.md"})
    write_text(manuscript() / name, std::string("# ") + name + "\n");
  // Asks the service again on each call, so the second use below sees the chapter created in
  // between.
  auto filenames = [&] {
    std::vector<std::string> out;
    for (const auto& entry : service.get("/api/documents/chapters", {{"folder_path", root.string()}}).body)
      out.push_back(entry["filename"]);
    return out;
  };
  EXPECT_EQ(filenames(), (std::vector<std::string>{"1-a.md", "2-b.md", "10-c.md", "11-e.md", "99-f.md",
                                                   "100-d.md", "afterword.md"}));
  EXPECT_EQ(create_chapter("Next")["filename"], "101-next.md");
  // afterword.md has no number and stays last, so the new chapter is the last but one.
  EXPECT_EQ(filenames().end()[-2], "101-next.md");
}

// Numbers are padded to two digits but may grow to three. 100-next.md must also be listed last,
// where text order would put it before 98-x.md.
TEST_F(ChaptersApi, AChapterCreatedAfterNinetyNineGetsOneHundred) {
  write_text(manuscript() / "98-x.md", "x");
  write_text(manuscript() / "99-y.md", "y");
  EXPECT_EQ(create_chapter("Next")["filename"], "100-next.md");
  auto list = service.get("/api/documents/chapters", {{"folder_path", root.string()}});
  ASSERT_EQ(list.body.size(), 3u);
  EXPECT_EQ(list.body[2]["filename"], "100-next.md");
}

TEST_F(ChaptersApi, ReadAndSaveChapterAndNote) {
  create_chapter("One");
  auto read = service.get("/api/documents/chapter",
                          {{"folder_path", root.string()}, {"filename", "01-one.md"}});
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(read.body["content"], "# One\n\n");
  EXPECT_EQ(read.body["title"], "One");

  // The content is written byte for byte: no newline is added at the end.
  auto saved = service.post(
      "/api/documents/chapter",
      {{"folder_path", root.string()}, {"filename", "01-one.md"}, {"content", "# One\n\nText."}});
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(read_text(manuscript() / "01-one.md"), "# One\n\nText.");
  // The editor saves what it opened, even when the file vanished meanwhile.
  saved = service.post(
      "/api/documents/chapter",
      {{"folder_path", root.string()}, {"filename", "05-new.md"}, {"content", "body"}});
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(read_text(manuscript() / "05-new.md"), "body");

  // This note is not written by the test; it is already there in the project the fixture sets up.
  auto note = service.get("/api/documents/note",
                          {{"folder_path", root.string()}, {"filename", "style-guide.md"}});
  ASSERT_EQ(note.status, 200);
  EXPECT_TRUE(note.body["content"].get<std::string>().starts_with("# Style Guide"));
  saved = service.post(
      "/api/documents/note",
      {{"folder_path", root.string()}, {"filename", "outline.md"}, {"content", "## Plan\n"}});
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(read_text(root / "notes" / "outline.md"), "## Plan\n");
}

TEST_F(ChaptersApi, SavesKeepTheFilesModeAndTakeAnyNameTheDiskTakes) {
  create_chapter("One");
  // A save that swaps in a new file would give it default permissions, so the mode is narrowed
  // first and must still be 0600 afterwards.
  fs::permissions(manuscript() / "01-one.md", fs::perms(0600));
  const json body = {{"folder_path", root.string()}, {"filename", "01-one.md"}, {"content", "x"}};
  ASSERT_EQ(service.post("/api/documents/chapter", body).status, 200);
  EXPECT_EQ(fs::status(manuscript() / "01-one.md").permissions() & fs::perms::all, fs::perms(0600));

  // File names on common Linux file systems may have 255 bytes. This leaves two to spare, so a
  // save that made a temporary name by adding a longer suffix would fail here.
  const std::string longest = std::string(250, 'a') + ".md";  // 253 bytes: close to the limit
  json named = body;
  named["filename"] = longest;
  EXPECT_EQ(service.post("/api/documents/chapter", named).status, 200);
  EXPECT_EQ(read_text(manuscript() / longest), "x");
  // 303 bytes is past the limit. The answer must be a 400 that names the reason, not a general
  // failure.
  named["filename"] = std::string(300, 'a') + ".md";
  auto too_long = service.post("/api/documents/chapter", named);
  EXPECT_EQ(too_long.status, 400);
  EXPECT_NE(too_long.detail().find("too long"), std::string::npos) << too_long.detail();
}

TEST_F(ChaptersApi, OnlyPlainFilesAreChapters) {
  create_chapter("One");
  fs::create_directories(manuscript() / "02-folder.md");
  // Opening a FIFO to read normally blocks until a writer appears, so a service that opened it
  // before checking its type would hang this test.
  ASSERT_EQ(::mkfifo((manuscript() / "03-fifo.md").c_str(), 0600), 0);
  const auto before = disk();
  auto list = service.get("/api/documents/chapters", {{"folder_path", root.string()}});
  ASSERT_EQ(list.status, 200);
  // The folder and the FIFO are skipped; they do not make the whole listing fail.
  EXPECT_EQ(list.body.size(), 1u);
  for (const char* name : {"02-folder.md", "03-fifo.md"}) {
    SCOPED_TRACE(name);
    const httplib::Params query = {{"folder_path", root.string()}, {"filename", name}};
    EXPECT_EQ(service.get("/api/documents/chapter", query).status, 400);  // never waits on a FIFO
    EXPECT_EQ(service.del("/api/documents/chapter", query).status, 400);
    EXPECT_EQ(service
                  .post("/api/documents/chapter",
                        {{"folder_path", root.string()}, {"filename", name}, {"content", "x"}})
                  .status,
              400);
  }
  EXPECT_EQ(disk(), before);
}

TEST_F(ChaptersApi, RenameRewritesOnlyTheFirstHeadingOrAddsOne) {
  // The heading is not on the first line, and the line endings are mixed. A rename must replace
  // only the heading's text and keep its "\r\n" and the other lines as they are.
  write_text(manuscript() / "01-x.md", "Intro line\r\n# Old\r\nbody\n# Second\n");
  write_text(manuscript() / "02-y.md", "plain text\n");
  auto post = [&](const std::string& file, const std::string& title) {
    return service.post("/api/documents/rename-chapter",
                        {{"folder_path", root.string()}, {"filename", file}, {"new_title", title}});
  };
  EXPECT_EQ(post("01-x.md", "New").status, 200);
  EXPECT_EQ(read_text(manuscript() / "01-x.md"), "Intro line\r\n# New\r\nbody\n# Second\n");
  // A heading is one line, so the line break in the title becomes a space. With no heading to
  // replace, a new one goes on top with a blank line after it.
  EXPECT_EQ(post("02-y.md", "Added\nTitle").body["title"], "Added Title");
  EXPECT_EQ(read_text(manuscript() / "02-y.md"), "# Added Title\n\nplain text\n");
  EXPECT_TRUE(fs::exists(manuscript() / "02-y.md"));
  EXPECT_EQ(post("03-missing.md", "T").status, 404);
  EXPECT_EQ(post("01-x.md", "   ").status, 400);
  // Neither refused rename touched the file: it still reads as the first one left it.
  EXPECT_EQ(read_text(manuscript() / "01-x.md"), "Intro line\r\n# New\r\nbody\n# Second\n");
}

TEST_F(ChaptersApi, MissingProjectOrFileAnswers404) {
  // A path that is never created, so the requests below name a project that does not exist.
  const std::string gone = (service_home() / "gone").string();
  EXPECT_EQ(service.get("/api/documents/chapters", {{"folder_path", gone}}).status, 404);
  EXPECT_EQ(service
                .post("/api/documents/chapter",
                      {{"folder_path", gone}, {"filename", "01.md"}, {"content", ""}})
                .status,
            404);
  EXPECT_EQ(
      service
          .get("/api/documents/chapter", {{"folder_path", root.string()}, {"filename", "01-no.md"}})
          .status,
      404);
  EXPECT_EQ(
      service.get("/api/documents/note", {{"folder_path", root.string()}, {"filename", "none.md"}})
          .status,
      404);
  // A missing field, or one of the wrong type, answers 422, apart from the 404 for things not
  // found. The number 3 is not turned into the text "3".
  EXPECT_EQ(service.get("/api/documents/chapters").status, 422);
  EXPECT_EQ(
      service
          .post("/api/documents/chapter", {{"folder_path", root.string()}, {"filename", "01.md"}})
          .status,
      422);
  EXPECT_EQ(service
                .post("/api/documents/chapter",
                      {{"folder_path", root.string()}, {"filename", "01.md"}, {"content", 3}})
                .status,
            422);
  // The save into the missing project must not have created its folder on the way.
  EXPECT_FALSE(fs::exists(service_home() / "gone"));
}

}  // namespace
}  // namespace tessaly::testing
