// The whole manuscript for reader mode: every chapter in file-name order with its title and text.
#include "support/project_fixture.hpp"

namespace tessaly::testing {
namespace {

using ManuscriptApi = ProjectTest;

// The files are written in the order 02, 01, so the reply can't be in order by chance of creation.
// A chapter with no heading takes its title from its file name, so 01-a.md becomes "A", and its
// CRLF neighbour comes back with its line endings intact.
TEST_F(ManuscriptApi, ListsEveryChapterInOrderWithItsText) {
  write_text(manuscript() / "02-b.md", "# Second\r\n\r\nText é.\r\n");
  write_text(manuscript() / "01-a.md", "no heading\n");
  write_text(manuscript() / "notes.txt", "not a chapter");
  write_text(root / "outside.md", "# Outside\n");
  // The link has a chapter's name and a readable target, so only its being a link keeps it out of
  // the expected two entries.
  fs::create_symlink(root / "outside.md", manuscript() / "03-link.md");
  auto reply = service.get("/api/documents/manuscript-content", {{"folder_path", root.string()}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body, json::parse(R"([
    {"filename": "01-a.md", "title": "A", "content": "no heading\n"},
    {"filename": "02-b.md", "title": "Second", "content": "# Second\r\n\r\nText é.\r\n"}
  ])"));
}

TEST_F(ManuscriptApi, EmptyManuscriptAndBadProjects) {
  // Only the entries go and the folder stays, so the 200 with an empty array is the answer for no
  // chapters.
  for (const auto& entry : fs::directory_iterator(manuscript())) fs::remove(entry.path());
  auto empty = service.get("/api/documents/manuscript-content", {{"folder_path", root.string()}});
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, json::array());
  EXPECT_EQ(service.get("/api/documents/manuscript-content").status, 422);
  EXPECT_EQ(service.get("/api/documents/manuscript-content", {{"folder_path", "/no/such/book"}}).status,
            404);
  EXPECT_EQ(service.get("/api/documents/manuscript-content", {{"folder_path", "relative"}}).status,
            400);
}

}  // namespace
}  // namespace tessaly::testing
