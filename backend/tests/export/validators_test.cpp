// The exports pass the real tools: epubcheck finds no error in the e-book, and LibreOffice opens
// the Word document and prints it to PDF, one page for the title, the contents and each chapter.
#include "export_fixture.hpp"

#include <cstdlib>

namespace tessaly::testing {
namespace {

using ExportValidators = ExportTest;

int run(const std::string& command, const fs::path& log) {
  return std::system((command + " > '" + log.string() + "' 2>&1").c_str());
}

size_t count(const std::string& text, const std::string& piece) {
  size_t found = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
  return found;
}

TEST_F(ExportValidators, EpubcheckFindsNoErrors) {
  fs::path epub = exported("epub");
  fs::path log = service_home() / "epubcheck.log";
  int status = run("java -jar /usr/share/java/epubcheck.jar '" + epub.string() + "'", log);
  std::string report = read_text(log);
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find("0 fatals / 0 errors"), std::string::npos) << report;
}

TEST_F(ExportValidators, LibreOfficePrintsTheWordDocument) {
  fs::path docx = exported("docx");
  fs::path out = service_home() / "pdf";
  fs::path log = service_home() / "soffice.log";
  int status = run("soffice -env:UserInstallation=file://" + (service_home() / "office").string() +
                       " --headless --convert-to pdf --outdir '" + out.string() + "' '" + docx.string() + "'",
                   log);
  ASSERT_EQ(status, 0) << read_text(log);
  std::string pdf = read_text(out / "Book.pdf");
  ASSERT_TRUE(pdf.starts_with("%PDF")) << read_text(log);
  EXPECT_EQ(count(pdf, "/Type/Page") - count(pdf, "/Type/Pages"), 5u);  // title, contents, 3 chapters
}

}  // namespace
}  // namespace tessaly::testing
