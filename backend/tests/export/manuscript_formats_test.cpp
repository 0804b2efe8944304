// What goes into the files an author sends out: their details from Settings or the project, the
// book's language and cover, the manuscript look of the Word document, and the file the author
// chose in the save dialog.
#include "export_fixture.hpp"

#include "export/docx_body.hpp"

namespace tessaly::testing {
namespace {

using ManuscriptFormats = ExportTest;

// Starts each test with an author known in Settings and none set by the test in the project, so a
// test can add project details and see which of the two ends up in the file.
class AuthoredExport : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // The blank pen name matters: exports must pass over it and use the author name. The contact
    // has two lines and a final line break, which the manuscript title page test relies on.
    auto reply = service.put("/api/settings", {{"author_name", "Ada Quill"},
                                               {"pen_name", ""},
                                               {"author_contact", "1 Harbour Row\nada@example.com\n"}});
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with half-made
    // settings.
    ASSERT_EQ(reply.status, 200) << reply.detail();
  }

  // Sends just the keys in the patch plus the project's path. Keys left out keep their stored
  // value, as the language does in the first test below.
  Reply project_settings(const json& patch) {
    json body = patch;
    body["root_path"] = root.string();
    return service.put("/api/projects/settings", body);
  }

  // A part the archive lacks comes back as an empty string, so a search that expects text in it
  // fails instead of crashing.
  std::string part(const fs::path& file, const std::string& name) { return unzip(file)[name].data; }
};

TEST_F(AuthoredExport, TheProjectsOwnDetailsWinAndBlankOnesFollowSettings) {
  // With no details set in the project yet, the name comes from Settings, and there from
  // author_name because pen_name is blank.
  fs::path epub = exported("epub");
  EXPECT_NE(part(epub, "OEBPS/content.opf").find("<dc:creator>Ada Quill</dc:creator>"), std::string::npos);

  // The blanks around the name must be trimmed, and the language is given with an underscore
  // although the exported files need the hyphenated form, fr-FR.
  ASSERT_EQ(project_settings({{"pen_name", "  A. Q. Marsh "}, {"language", "fr_FR"}}).status, 200);
  std::string opf = part(exported("epub"), "OEBPS/content.opf");
  EXPECT_NE(opf.find("<dc:creator>A. Q. Marsh</dc:creator>"), std::string::npos) << opf;
  EXPECT_NE(opf.find("<dc:language>fr-FR</dc:language>"), std::string::npos);
  EXPECT_NE(opf.find("xml:lang=\"fr-FR\""), std::string::npos);
  EXPECT_NE(part(exported("epub"), "OEBPS/chapter-001.xhtml").find("lang=\"fr-FR\""), std::string::npos);
  EXPECT_NE(part(exported("docx"), "docProps/core.xml").find("<dc:creator>A. Q. Marsh</dc:creator>"), std::string::npos);

  // An empty string and null both clear a detail, and the empty one reads back as null. The
  // language is still fr_FR as entered, so the change to a hyphen happens while exporting and not
  // while saving.
  auto record = project_settings({{"pen_name", ""}, {"author_name", nullptr}});
  ASSERT_EQ(record.status, 200);
  EXPECT_TRUE(record.body["pen_name"].is_null());
  EXPECT_EQ(record.body["language"], "fr_FR");
  EXPECT_NE(part(exported("epub"), "OEBPS/content.opf").find("<dc:creator>Ada Quill</dc:creator>"), std::string::npos);
}

TEST_F(AuthoredExport, BadProjectDetailsAreRefusedAndChangeNothing) {
  auto before = read_text(root / "project.json");
  // The language must look like a code: a name, a lower-case region or a number is refused, while
  // fr_FR passed above. An absolute path is no valid cover_image; a picture from elsewhere comes
  // in through the cover endpoint, which copies it.
  for (const json& patch : {json{{"language", "French"}}, json{{"language", "en_us"}}, json{{"language", 7}},
                            json{{"pen_name", 3}}, json{{"cover_image", "/etc/passwd"}}}) {
    auto reply = project_settings(patch);
    EXPECT_EQ(reply.status, 422) << patch.dump();
    EXPECT_FALSE(reply.detail().empty());
  }
  EXPECT_EQ(read_text(root / "project.json"), before);
}

TEST_F(AuthoredExport, ACoverIsCopiedIntoTheProjectAndOpensTheEbook) {
  // The picked name has a blank in it, yet the copy is called cover.png, so the name inside the
  // project does not depend on what the author picked.
  fs::path picked = service_home() / "Pictures" / "cover art.png";
  write_text(picked, kTinyPng);
  auto reply = service.post("/api/projects/cover", {{"root_path", root.string()}, {"source_path", picked.string()}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["cover_image"], "cover.png");
  EXPECT_EQ(read_text(root / "cover.png"), kTinyPng);

  auto files = unzip(exported("epub"));
  EXPECT_EQ(files["OEBPS/cover.png"].data, kTinyPng);
  std::string opf = files["OEBPS/content.opf"].data;
  EXPECT_NE(opf.find(R"(href="cover.png" media-type="image/png" properties="cover-image")"), std::string::npos) << opf;
  // idref appears in the spine, so this compares reading order: the cover comes before the title
  // page. If the cover were missing, find would return npos, the largest value, and the check
  // would fail.
  EXPECT_LT(opf.find(R"(idref="cover")"), opf.find(R"(idref="title-page")"));

  // Clearing the detail is enough to drop the cover from the next e-book.
  ASSERT_EQ(project_settings({{"cover_image", nullptr}}).status, 200);
  EXPECT_EQ(unzip(exported("epub")).count("OEBPS/cover.png"), 0u);
}

TEST_F(AuthoredExport, ACoverThatIsNoPictureIsRefused) {
  // The name ends in .png but the content is plain text, so the refusal has to come from looking
  // at the bytes.
  write_text(service_home() / "notes.png", "not a picture");
  struct Case {
    std::string source;
    int status;
  };
  // 422 is for a file that is no picture, 404 for one that does not exist, and 400 for a path that
  // cannot be used at all: a folder or a relative path.
  const Case cases[] = {
      {(service_home() / "notes.png").string(), 422},
      {(service_home() / "missing.png").string(), 404},
      {service_home().string(), 400},
      {"cover.png", 400},
  };
  auto before = disk();
  for (const auto& c : cases) {
    auto reply = service.post("/api/projects/cover", {{"root_path", root.string()}, {"source_path", c.source}});
    EXPECT_EQ(reply.status, c.status) << c.source;
    EXPECT_FALSE(reply.detail().empty());
  }
  EXPECT_EQ(disk(), before);
}

TEST_F(AuthoredExport, TheManuscriptLookHasTheSubmissionTitlePageAndRunningHeader) {
  auto reply = export_as("full-manuscript", {{"format", "docx"}, {"docx_style", "manuscript"}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  auto files = unzip(reply.body["output_path"].get<std::string>());
  std::string body = files["word/document.xml"].data;
  // The short manuscript still reads "about 100 words", the lowest figure given. The contact's two
  // lines are looked for apart, a scene break is a lone "#", and w:titlePg gives the first page
  // its own header setting, which keeps the running header off the title page.
  for (const char* expected : {"Ada Quill", "about 100 words", "1 Harbour Row", "ada@example.com", "by Ada Quill",
                               R"(<w:t xml:space="preserve">#</w:t>)", "w:titlePg", R"(r:id="rIdHeader")"}) {
    EXPECT_NE(body.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(body.find("TOC \\o"), std::string::npos);  // no contents in a submission
  // The header is built from the last word of the author's name and the title in capitals,
  // followed by a PAGE field that Word fills in on each page.
  EXPECT_NE(files["word/header1.xml"].data.find("Quill / BOOK / "), std::string::npos);
  EXPECT_NE(files["word/header1.xml"].data.find(" PAGE "), std::string::npos);
  // Word counts line spacing in 240ths of a line, so 480 is double spacing; the book look's 360
  // below is one and a half.
  EXPECT_NE(files["word/styles.xml"].data.find(R"(w:line="480")"), std::string::npos);
  // A header part must be listed among the content types and also among the document's
  // relationships, or Word cannot resolve the rIdHeader reference in the body.
  EXPECT_NE(files["[Content_Types].xml"].data.find("/word/header1.xml"), std::string::npos);
  EXPECT_NE(files["word/_rels/document.xml.rels"].data.find("header1.xml"), std::string::npos);

  auto book = unzip(exported("docx"));  // the book look is unchanged
  EXPECT_EQ(book.count("word/header1.xml"), 0u);
  EXPECT_NE(book["word/document.xml"].data.find("* * *"), std::string::npos);
  EXPECT_NE(book["word/styles.xml"].data.find(R"(w:line="360")"), std::string::npos);
}

TEST(ManuscriptFigures, WordCountsAndShortTitlesReadAsAgentsExpect) {
  // Below 10,000 the count is rounded to the nearest hundred, above that to the nearest thousand,
  // with halves going up: 150 gives 200 and 81,500 gives 82,000. Anything that would round to zero
  // becomes 100.
  const std::pair<size_t, const char*> counts[] = {
      {0, "about 100 words"},         {149, "about 100 words"},       {150, "about 200 words"},
      {9949, "about 9,900 words"},    {9999, "about 10,000 words"},   {81499, "about 81,000 words"},
      {81500, "about 82,000 words"},  {1234567, "about 1,235,000 words"}};
  for (const auto& [words, text] : counts) EXPECT_EQ(exports::approximate_words(words), text) << words;

  // Outer blanks go and whole words are kept up to 30 characters. "THE LONG NIGHT OF THE SALT" has
  // 26 and the next word would make it 34, so it is dropped; a single word that is too long is cut
  // at 30.
  const std::pair<const char*, const char*> titles[] = {
      {"Salt Harbour", "SALT HARBOUR"},
      {"  The Long Night of the Salt Harbour Keepers", "THE LONG NIGHT OF THE SALT"},
      {"Kaël", "KAëL"},  // capitals of ASCII letters only; other letters stay as written
      {"Supercalifragilisticexpialidocious-and-more", "SUPERCALIFRAGILISTICEXPIALIDOC"}};
  for (const auto& [title, expected] : titles) EXPECT_EQ(exports::short_title(title), expected) << title;
}

TEST_F(AuthoredExport, TheSaveDialogsChoiceIsWrittenAndNothingElse) {
  fs::path desk = service_home() / "Desktop";
  fs::create_directories(desk);
  // The destination has no extension, so the format's own is added. The usual file in exports/
  // must not appear as well.
  auto reply = export_as("full-manuscript", {{"format", "epub"}, {"destination", (desk / "For Agent").string()}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["output_path"], (desk / "For Agent.epub").string());
  EXPECT_EQ(unzip(desk / "For Agent.epub").count("OEBPS/content.opf"), 1u);
  EXPECT_FALSE(fs::exists(root / "exports" / "Book.epub"));

  // A file of the export's kind is replaced (the dialog asked first); any other file is kept.
  fs::copy_file(exported("docx"), desk / "old.DOCX");
  // A new chapter makes the replacement recognisable. The upper-case .DOCX counts as the right
  // extension, so the file is replaced under the name it already has.
  write_text(manuscript() / "04-new.md", "# Fresh chapter\n");
  ASSERT_EQ(export_as("full-manuscript", {{"format", "docx"}, {"destination", (desk / "old.DOCX").string()}}).status, 200);
  EXPECT_NE(unzip(desk / "old.DOCX")["word/document.xml"].data.find("Fresh chapter"), std::string::npos);
  fs::remove(manuscript() / "04-new.md");
  write_text(desk / "notes.md", "my notes");
  write_text(desk / "letter.pdf", "not a PDF");

  fs::create_directories(desk / "folder.epub");
  fs::create_symlink(service_home() / ".bashrc", desk / "link.epub");
  // Taken once the desk is fully set up, so the folder, the link and the author's own files all
  // have to survive the refused exports below.
  auto before = disk();
  struct Case {
    std::string destination;
    int status;
  };
  // 400 is for a path that cannot name a plain file, including a link and a folder path ending in
  // a slash; 404 is for a folder that does not exist; 409 is for an existing file that is not an
  // earlier export, even when its extension fits.
  const Case cases[] = {
      {"relative/Book.epub", 400},
      {(service_home() / "nowhere" / "Book.epub").string(), 404},
      {(desk / "folder.epub").string(), 400},
      {(desk / "link.epub").string(), 400},
      {(desk / "").string(), 400},
      {(desk / "letter.pdf").string(), 409},
      {(desk / "notes.md").string(), 409},
  };
  for (const auto& c : cases) {
    // The format follows the destination's extension, so each refusal is about the path or the
    // file found there and not about a mismatched format.
    std::string format = c.destination.ends_with(".pdf") ? "pdf" : c.destination.ends_with(".md") ? "markdown" : "epub";
    auto refused = export_as("full-manuscript", {{"format", format}, {"destination", c.destination}});
    EXPECT_EQ(refused.status, c.status) << c.destination;
    EXPECT_FALSE(refused.detail().empty());
  }
  EXPECT_EQ(disk(), before);
}

}  // namespace
}  // namespace tessaly::testing
