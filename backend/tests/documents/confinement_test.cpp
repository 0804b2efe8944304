// Names sent by the interface never reach outside their project folder, and a refused request
// leaves every file as it was.
#include "support/project_fixture.hpp"

namespace tessaly::testing {
namespace {

using Confinement = ProjectTest;

// Names that could lead elsewhere or are not Markdown file names: steps upwards, an absolute path,
// sub folders with either slash, a NUL byte, a wrong extension and an extension with nothing
// before it. The NUL case passes its length of 6, because a string built from the bare literal
// would stop at the NUL and hold just "a".
const std::string kBadNames[] = {
    "../x.md",
    "../../escape.md",
    "/etc/passwd.md",
    "sub/x.md",
    "sub\\x.md",
    "..",
    std::string("a\0b.md", 6),
    "",
    "x.txt",
    ".md",
};

TEST_F(Confinement, BadFileNamesAreRefusedEverywhereAndChangeNothing) {
  create_chapter("One");
  write_text(service_home() / "x.md", "outside");
  // Taken after the set-up, so any difference at the end comes from the refused requests.
  const auto before = disk();
  const std::string folder = root.string();
  for (const auto& name : kBadNames) {
    SCOPED_TRACE("name: " + name);
    // The requests in this list run from first to last, so the index in a failure message tells
    // which one it was: "request 3" is the chapter delete. They cover reading, writing and
    // deleting, since each could reach a file by its own route.
    std::vector<Reply> replies = {
        service.get("/api/documents/chapter", {{"folder_path", folder}, {"filename", name}}),
        service.post("/api/documents/chapter",
                     {{"folder_path", folder}, {"filename", name}, {"content", "x"}}),
        service.post("/api/documents/rename-chapter",
                     {{"folder_path", folder}, {"filename", name}, {"new_title", "T"}}),
        service.del("/api/documents/chapter", {{"folder_path", folder}, {"filename", name}}),
        service.get("/api/documents/note", {{"folder_path", folder}, {"filename", name}}),
        service.post("/api/documents/note",
                     {{"folder_path", folder}, {"filename", name}, {"content", "x"}}),
        service.post("/api/documents/chapter-summary",
                     {{"folder_path", folder}, {"chapter_filename", name}, {"content", "x"}}),
        service.del("/api/documents/chapter-summary",
                    {{"folder_path", folder}, {"chapter_filename", name}}),
        service.post(
            "/api/documents/scene-summary",
            {{"folder_path", folder}, {"chapter_filename", name}, {"index", 1}, {"content", "x"}}),
        service.get("/api/documents/scene-summaries",
                    {{"folder_path", folder}, {"chapter_filename", name}}),
    };
    for (size_t i = 0; i < replies.size(); ++i) {
      // The status must be exactly 400. A 404 would mean the name was taken as a valid one that
      // happens to be missing.
      EXPECT_EQ(replies[i].status, 400) << "request " << i;
      EXPECT_FALSE(replies[i].detail().empty()) << "request " << i;
    }
  }
  EXPECT_EQ(disk(), before);
}

// The names sent here are all well formed, so checking the name alone would let them through. The
// refusal has to come from looking at what is on disk.
TEST_F(Confinement, SymlinksOutOfTheProjectAreNotFollowed) {
  fs::path outside = service_home() / "outside";
  write_text(outside / "secret.md", "secret");
  fs::create_symlink(outside / "secret.md", manuscript() / "01-link.md");
  fs::create_symlink(outside / "secret.md", root / "notes" / "link.md");
  // Scene summaries live in a folder named after the chapter file without its extension, so this
  // link stands where those of 02-chapter.md would go.
  fs::create_symlink(outside, root / "summaries" / "scenes" / "02-chapter");
  // The chapter itself is a plain file. The two refusals for it below are therefore due to its
  // linked scene folder.
  write_text(manuscript() / "02-chapter.md", "# Two\n");
  const auto before = disk();
  const std::string folder = root.string();

  EXPECT_EQ(
      service.get("/api/documents/chapter", {{"folder_path", folder}, {"filename", "01-link.md"}})
          .status,
      400);
  EXPECT_EQ(service
                .post("/api/documents/chapter",
                      {{"folder_path", folder}, {"filename", "01-link.md"}, {"content", "x"}})
                .status,
            400);
  EXPECT_EQ(
      service.get("/api/documents/note", {{"folder_path", folder}, {"filename", "link.md"}}).status,
      400);
  EXPECT_EQ(service
                .post("/api/documents/note",
                      {{"folder_path", folder}, {"filename", "link.md"}, {"content", "x"}})
                .status,
            400);
  EXPECT_EQ(service
                .post("/api/documents/scene-summary", {{"folder_path", folder},
                                                       {"chapter_filename", "02-chapter.md"},
                                                       {"index", 1},
                                                       {"content", "x"}})
                .status,
            400);
  // Deleting the chapter would empty the linked folder: refused before anything goes.
  EXPECT_EQ(
      service
          .del("/api/documents/chapter", {{"folder_path", folder}, {"filename", "02-chapter.md"}})
          .status,
      400);
  EXPECT_EQ(disk(), before);
  // Reads the target directly, so the check on the outside file does not depend on what the
  // snapshot covers.
  EXPECT_EQ(read_text(outside / "secret.md"), "secret");
}

TEST_F(Confinement, LinkedSubFoldersAreRefusedAndNothingOutsideIsTouched) {
  // A stand-in for the author's ~/Documents: a chapter named after it must never empty it.
  const fs::path documents = service_home() / "outside" / "Documents";
  write_text(documents / "taxes.md", "keep me");
  write_text(service_home() / "outside" / "notes" / "secret.md", "keep me too");
  write_text(manuscript() / "Documents.md", "# Documents\n");
  // The folders are removed first because a link cannot be created over a name that exists.
  fs::remove_all(root / "summaries");
  fs::create_directories(root / "summaries");
  // summaries/scenes -> the home folder, so summaries/scenes/Documents is ~/outside/Documents.
  fs::create_directory_symlink(service_home() / "outside", root / "summaries" / "scenes");
  fs::create_directory_symlink(service_home() / "outside", root / "summaries" / "chapters");
  fs::remove_all(root / "notes");
  // Here the whole notes folder is the link, and secret.md behind it is a plain file. Checking
  // only the last part of the path would miss it.
  fs::create_directory_symlink(service_home() / "outside" / "notes", root / "notes");
  const auto before = disk();
  const std::string folder = root.string();

  // Each request goes through a linked folder in the middle of its path. The two summary listings
  // send no file name at all, so the folder itself has to be checked.
  std::vector<Reply> replies = {
      service.del("/api/documents/chapter",
                  {{"folder_path", folder}, {"filename", "Documents.md"}}),
      service.get("/api/documents/note", {{"folder_path", folder}, {"filename", "secret.md"}}),
      service.post("/api/documents/note",
                   {{"folder_path", folder}, {"filename", "secret.md"}, {"content", "x"}}),
      service.post(
          "/api/documents/chapter-summary",
          {{"folder_path", folder}, {"chapter_filename", "Documents.md"}, {"content", "x"}}),
      service.get("/api/documents/chapter-summaries", {{"folder_path", folder}}),
      service.get("/api/documents/all-scene-summaries", {{"folder_path", folder}}),
      service.post("/api/documents/scene-summary", {{"folder_path", folder},
                                                    {"chapter_filename", "Documents.md"},
                                                    {"index", 1},
                                                    {"title", "t"},
                                                    {"content", "x"}}),
  };
  for (size_t i = 0; i < replies.size(); ++i) {
    EXPECT_EQ(replies[i].status, 400) << "request " << i;
    // The message must mention the link. Otherwise a 400 given for some other reason would pass as
    // the refusal tested here.
    EXPECT_NE(replies[i].detail().find("link"), std::string::npos) << replies[i].detail();
  }
  EXPECT_EQ(disk(), before);
  EXPECT_EQ(read_text(documents / "taxes.md"), "keep me");
  // The delete is refused as a whole: the chapter file stays, although it lies in a real folder
  // and could have been removed.
  EXPECT_TRUE(fs::exists(manuscript() / "Documents.md"));
}

// The same rule one level up: the manuscript folder itself is the link, and the file behind it is
// an ordinary chapter.
TEST_F(Confinement, ALinkedManuscriptFolderIsNotFollowed) {
  write_text(service_home() / "outside" / "01-theirs.md", "# Theirs\n");
  fs::remove_all(manuscript());
  fs::create_directory_symlink(service_home() / "outside", manuscript());
  const auto before = disk();
  const std::string folder = root.string();
  // Listing answers with an error, not with an empty list that would look like a project without
  // chapters.
  EXPECT_EQ(service.get("/api/documents/chapters", {{"folder_path", folder}}).status, 400);
  EXPECT_EQ(
      service.get("/api/documents/chapter", {{"folder_path", folder}, {"filename", "01-theirs.md"}})
          .status,
      400);
  EXPECT_EQ(service
                .post("/api/documents/chapter",
                      {{"folder_path", folder}, {"filename", "01-theirs.md"}, {"content", "x"}})
                .status,
            400);
  // No file name is sent here. Creating must check the folder before it picks a number and writes.
  EXPECT_EQ(
      service.post("/api/documents/create-chapter", {{"folder_path", folder}, {"title", "New"}})
          .status,
      400);
  EXPECT_EQ(disk(), before);
}

TEST_F(Confinement, ProjectFolderMustBeAProject) {
  // This folder exists but is empty, so existing is not enough to be taken for a project.
  fs::create_directories(service_home() / "plain");
  for (const std::string& folder :
       {(service_home() / "plain").string(), std::string("relative"), std::string("")}) {
    auto reply =
        service.post("/api/documents/create-chapter", {{"folder_path", folder}, {"title", "T"}});
    // The three folders may be refused for different reasons, so any of these codes will do. What
    // counts is that the request fails and says why.
    EXPECT_TRUE(reply.status == 400 || reply.status == 404 || reply.status == 422) << folder;
    EXPECT_FALSE(reply.detail().empty());
  }
  // A refused create must not start turning the plain folder into a project.
  EXPECT_FALSE(fs::exists(service_home() / "plain" / "manuscript"));
}

}  // namespace
}  // namespace tessaly::testing
