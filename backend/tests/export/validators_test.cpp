// The exports pass the real tools: epubcheck finds no error in the e-book (with its author,
// language and cover), LibreOffice opens the Word document in both looks and prints it to PDF, and
// Poppler reads the PDF: its pages, its fonts (all embedded) and its text.
#include "export_fixture.hpp"

#include <cstdlib>

namespace tessaly::testing {
namespace {

using ExportValidators = ExportTest;

// The command passes through the shell, which is why callers wrap their paths in single quotes.
// Standard output and error both go to the log, and each run overwrites it, so a caller reads the
// log before it reuses the same one. The result is the raw status of std::system: 0 means the tool
// ran and succeeded, while another value is not simply the tool's exit code.
int run(const std::string& command, const fs::path& log) {
  return std::system((command + " > '" + log.string() + "' 2>&1").c_str());
}

// Text after the last \f is dropped: "a\fb\f" gives "a" and "b", and so does "a\fb\fc". A blank
// page stays in the list as an empty string, so page n is found at index n - 1.
std::vector<std::string> pages_of(const std::string& text) {  // pdftotext ends each page with \f
  std::vector<std::string> pages;
  for (size_t start = 0, end; (end = text.find('\f', start)) != std::string::npos; start = end + 1)
    pages.push_back(text.substr(start, end - start));
  return pages;
}

// The search moves on by one character and not by the length of the piece, so matches that share a
// character all count: " yes yes " holds " yes " twice.
size_t count(const std::string& text, const std::string& piece) {
  size_t found = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
  return found;
}

TEST_F(ExportValidators, EpubcheckFindsNoErrors) {
  ASSERT_EQ(service.put("/api/settings", {{"author_name", "Ada Quill"}}).status, 200);
  // Author, language and cover are set before the export, because they have to be in the e-book
  // that epubcheck reads.
  ASSERT_EQ(service.put("/api/projects/settings", {{"root_path", root.string()}, {"language", "en_GB"}}).status, 200);
  fs::path picture = service_home() / "cover.png";
  write_text(picture, kTinyPng);
  ASSERT_EQ(service.post("/api/projects/cover", {{"root_path", root.string()}, {"source_path", picture.string()}}).status, 200);
  fs::path epub = exported("epub");
  fs::path log = service_home() / "epubcheck.log";
  int status = run("java -jar /usr/share/java/epubcheck.jar '" + epub.string() + "'", log);
  std::string report = read_text(log);
  // Both the exit status and the summary line are checked, so a run that ends with 0 but never
  // reports on the book still fails.
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find("0 fatals / 0 errors"), std::string::npos) << report;
}

TEST_F(ExportValidators, LibreOfficePrintsTheWordDocument) {
  fs::path docx = exported("docx");
  fs::path out = service_home() / "pdf";
  fs::path log = service_home() / "soffice.log";
  // A profile folder of its own under the service's home keeps this run apart from the user's
  // LibreOffice profile and from an office already running on it.
  int status = run("soffice -env:UserInstallation=file://" + (service_home() / "office").string() +
                       " --headless --convert-to pdf --outdir '" + out.string() + "' '" + docx.string() + "'",
                   log);
  ASSERT_EQ(status, 0) << read_text(log);
  std::string pdf = read_text(out / "Book.pdf");
  // An exit status of 0 does not prove that a document was converted, so the output must also
  // begin with the PDF signature.
  ASSERT_TRUE(pdf.starts_with("%PDF")) << read_text(log);
  // "/Type/Page" is also the beginning of "/Type/Pages", the nodes of the page tree, so those are
  // taken off: 5 pages under one node count as 6 - 1 = 5. This needs the page objects uncompressed
  // in the file and written without a space after "/Type".
  EXPECT_EQ(count(pdf, "/Type/Page") - count(pdf, "/Type/Pages"), 5u);  // title, contents, 3 chapters
}

TEST_F(ExportValidators, LibreOfficeShowsTheManuscriptsHeaderFromPageTwo) {
  ASSERT_EQ(service.put("/api/settings", {{"author_name", "Ada Quill"}}).status, 200);
  auto reply = export_as("full-manuscript", {{"format", "docx"}, {"docx_style", "manuscript"}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  fs::path out = service_home() / "pdf";
  fs::path log = service_home() / "soffice.log";
  ASSERT_EQ(run("soffice -env:UserInstallation=file://" + (service_home() / "office").string() +
                    " --headless --convert-to pdf --outdir '" + out.string() + "' '" +
                    reply.body["output_path"].get<std::string>() + "'",
                log),
            0)
      << read_text(log);
  // The "-" sends the text to standard output and so into the log, in place of what soffice wrote
  // there. With -layout the parts of a header stay side by side on one line.
  ASSERT_EQ(run("pdftotext -layout '" + (out / "Book.pdf").string() + "' -", log), 0);
  auto pages = pages_of(read_text(log));
  ASSERT_GE(pages.size(), 4u);  // the title page and a page or more for each chapter
  // The header is looked for without its number, so the title page fails the test whatever number
  // it might show.
  EXPECT_EQ(pages[0].find("Quill / BOOK /"), std::string::npos);
  EXPECT_NE(pages[0].find("about 100 words"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("Quill / BOOK / 2"), std::string::npos) << pages[1];
  // The last header must carry the page count, which shows that the title page counts as 1 and
  // that no chapter restarts the numbering.
  EXPECT_NE(pages.back().find("Quill / BOOK / " + std::to_string(pages.size())), std::string::npos);
}

TEST_F(ExportValidators, PopplerReadsEveryTrimOfThePdf) {
  ASSERT_EQ(service.put("/api/settings", {{"author_name", "Ada Quill"}}).status, 200);
  // A fourth chapter brings in Greek and Cyrillic, so the embedded fonts have to cover more than
  // Latin letters in every trim.
  write_text(manuscript() / "04-abroad.md", "# Abroad\n\nΚαλημέρα, said the ferryman. Здравствуй.\n");
  struct Case {
    const char* trim;
    const char* size;  // as pdfinfo prints it
  };
  // Sizes are in points, 72 to the inch: 6 x 72 = 432 and 9 x 72 = 648. The A sizes come from
  // millimetres: 148 / 25.4 x 72 = 419.53.
  const Case cases[] = {{"6x9", "432 x 648 pts"},
                        {"5.5x8.5", "396 x 612 pts"},
                        {"a5", "419.53 x 595.28 pts"},
                        {"letter", "612 x 792 pts"},
                        {"a4", "595.28 x 841.89 pts"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trim);
    auto reply = export_as("full-manuscript", {{"format", "pdf"}, {"pdf_trim", c.trim}});
    ASSERT_EQ(reply.status, 200) << reply.detail();
    std::string pdf = reply.body["output_path"].get<std::string>();
    fs::path log = service_home() / "poppler.log";
    ASSERT_EQ(run("pdfinfo '" + pdf + "'", log), 0) << read_text(log);
    std::string info = read_text(log);
    const size_t size_at = info.find("Page size:");
    ASSERT_NE(size_at, std::string::npos) << info;
    // Only the "Page size:" line is searched, so the same numbers elsewhere in the output cannot
    // satisfy the check.
    const std::string size_line = info.substr(size_at, info.find('\n', size_at) - size_at);
    EXPECT_NE(size_line.find(c.size), std::string::npos) << size_line;
    EXPECT_NE(info.find("Ada Quill"), std::string::npos) << info;

    ASSERT_EQ(run("pdffonts '" + pdf + "'", log), 0);
    std::string fonts = read_text(log);
    // Without this check a listing with no fonts would pass, since the loop below would have
    // nothing to look at.
    EXPECT_GT(count(fonts, " yes "), 0u) << fonts;
    // Below pdffonts' two heading lines, one font a line.
    size_t line_at = fonts.find('\n', fonts.find('\n') + 1);
    for (; line_at != std::string::npos && line_at + 1 < fonts.size(); line_at = fonts.find('\n', line_at + 1)) {
      // On a last line without a newline, find gives npos and the length becomes huge, which
      // substr cuts down to the rest of the text.
      std::string line = fonts.substr(line_at + 1, fonts.find('\n', line_at + 1) - line_at - 1);
      if (line.empty()) continue;
      EXPECT_NE(line.find(" yes yes "), std::string::npos) << "a font not embedded and subset: " << line;
    }

    ASSERT_EQ(run("pdftotext '" + pdf + "' -", log), 0);
    auto pages = pages_of(read_text(log));
    bool book = std::string(c.trim) != "letter" && std::string(c.trim) != "a4";
    size_t first = book ? 2 : 1;  // after the title page, and the copyright page in a book
    // Four chapters follow the front matter, so a book needs at least 6 pages and the other trims
    // 5. The check also keeps the indexing below in range.
    ASSERT_GT(pages.size(), first + 3);
    EXPECT_NE(pages[0].find("Book"), std::string::npos);
    if (book) {
      EXPECT_NE(pages[1].find("All rights reserved."), std::string::npos) << pages[1];
    }
    // A missing title gives npos, which is far above 40, so this one comparison checks both
    // presence and position.
    EXPECT_LT(pages[first].find("Arrival"), 40u) << pages[first];  // under a manuscript's header at most
    std::string all = read_text(log);
    for (const char* text : {"Salt Harbour", "1 < 2 > 0", "Kaël's café", "Καλημέρα", "Здравствуй", "code line"})
      EXPECT_NE(all.find(text), std::string::npos) << text;
    EXPECT_NE(all.find("raw html"), std::string::npos);  // raw HTML is printed as the text it is
    size_t openings = 0;
    // Each page adds one for every title found in its first 40 characters, and a title that is
    // absent adds nothing because npos is not below 40.
    for (const auto& page : pages)
      for (const char* title : {"Arrival", "No heading", "The End", "Abroad"}) openings += page.find(title) < 40;
    EXPECT_EQ(openings, 4u);  // each chapter opens a page

    fs::path picture = service_home() / "page";
    // Renders page 3 alone at a low resolution. Just the exit status is checked, and the path
    // given is a prefix to which pdftoppm adds the page number and extension.
    ASSERT_EQ(run("pdftoppm -r 30 -f 3 -l 3 -png '" + pdf + "' '" + picture.string() + "'", log), 0) << read_text(log);
  }
}

}  // namespace
}  // namespace tessaly::testing
