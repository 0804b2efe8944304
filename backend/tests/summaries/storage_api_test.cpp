// Chapter and scene summaries: storage, lists, deletes, and how they follow their chapter.
#include "support/project_fixture.hpp"

#include "summaries/storage.hpp"

namespace tessaly::testing {
namespace {

using SummariesApi = ProjectTest;

TEST_F(SummariesApi, ChapterSummaryStoreReadDelete) {
  create_chapter("One");
  const std::string folder = root.string();
  const httplib::Params query = {{"folder_path", folder}, {"chapter_filename", "01-one.md"}};
  auto empty = service.get("/api/documents/chapter-summary", query);
  ASSERT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, json({{"content", ""}, {"exists", false}}));

  auto saved = service.post(
      "/api/documents/chapter-summary",
      {{"folder_path", folder}, {"chapter_filename", "01-one.md"}, {"content", "Mara lies."}});
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(read_text(root / "summaries" / "chapters" / "01-one.md"), "Mara lies.");
  EXPECT_EQ(service.get("/api/documents/chapter-summary", query).body,
            json({{"content", "Mara lies."}, {"exists", true}}));

  auto listed = service.get("/api/documents/chapter-summaries", {{"folder_path", folder}});
  ASSERT_EQ(listed.body.size(), 1u);
  EXPECT_EQ(listed.body[0]["chapter_filename"], "01-one.md");
  EXPECT_EQ(listed.body[0]["chapter_title"], "One");
  EXPECT_FALSE(listed.body[0]["summary_filename"].get<std::string>().empty());

  EXPECT_EQ(service.del("/api/documents/chapter-summary", query).status, 200);
  EXPECT_EQ(service.del("/api/documents/chapter-summary", query).status, 404);
  EXPECT_EQ(service.get("/api/documents/chapter-summary", query).body["exists"], false);
}

TEST_F(SummariesApi, SceneSummariesKeepTitlesAndSortByNumber) {
  create_chapter("One");
  const std::string folder = root.string();
  for (int index : {10, 2, 1}) {
    auto reply = service.post("/api/documents/scene-summary",
                              {{"folder_path", folder},
                               {"chapter_filename", "01-one.md"},
                               {"index", index},
                               {"title", "Scene: \"" + std::to_string(index) + "\"\n---"},
                               {"content", "---\nbody " + std::to_string(index) + "\n"}});
    ASSERT_EQ(reply.status, 200) << reply.detail();
  }
  auto list = service.get("/api/documents/scene-summaries",
                          {{"folder_path", folder}, {"chapter_filename", "01-one.md"}});
  ASSERT_EQ(list.body.size(), 3u);
  EXPECT_EQ(list.body[0], json({{"index", 1}, {"title", "Scene: \"1\"\n---"}}));
  EXPECT_EQ(list.body[2]["index"], 10);

  auto one =
      service.get("/api/documents/scene-summary",
                  {{"folder_path", folder}, {"chapter_filename", "01-one.md"}, {"index", "2"}});
  EXPECT_EQ(one.body["content"], "---\nbody 2\n");  // the text round-trips exactly
  EXPECT_EQ(one.body["exists"], true);
  auto missing =
      service.get("/api/documents/scene-summary",
                  {{"folder_path", folder}, {"chapter_filename", "01-one.md"}, {"index", "3"}});
  EXPECT_EQ(missing.body["exists"], false);

  auto all = service.get("/api/documents/all-scene-summaries", {{"folder_path", folder}});
  ASSERT_EQ(all.body.size(), 1u);
  EXPECT_EQ(all.body[0]["chapter_title"], "One");
  EXPECT_EQ(all.body[0]["scenes"].size(), 3u);

  const httplib::Params two = {
      {"folder_path", folder}, {"chapter_filename", "01-one.md"}, {"index", "2"}};
  EXPECT_EQ(service.del("/api/documents/scene-summary", two).status, 200);
  EXPECT_EQ(service.del("/api/documents/scene-summary", two).status, 404);
}

TEST_F(SummariesApi, BadSceneNumbersAndMissingChapters) {
  create_chapter("One");
  const std::string folder = root.string();
  const auto before = disk();
  auto post = [&](json index, const std::string& chapter) {
    return service.post("/api/documents/scene-summary", {{"folder_path", folder},
                                                         {"chapter_filename", chapter},
                                                         {"index", index},
                                                         {"title", "t"},
                                                         {"content", "c"}});
  };
  EXPECT_EQ(post(0, "01-one.md").status, 400);
  EXPECT_EQ(post(-3, "01-one.md").status, 400);
  EXPECT_EQ(post("1", "01-one.md").status, 422);
  EXPECT_EQ(post(1.5, "01-one.md").status, 422);
  EXPECT_EQ(post(1, "09-none.md").status, 404);
  EXPECT_EQ(post(1, "..md").status, 400);
  EXPECT_EQ(
      service
          .post("/api/documents/chapter-summary",
                {{"folder_path", folder}, {"chapter_filename", "09-none.md"}, {"content", "c"}})
          .status,
      404);
  for (const char* index : {"0", "abc", "1x", ""}) {
    auto reply =
        service.get("/api/documents/scene-summary",
                    {{"folder_path", folder}, {"chapter_filename", "01-one.md"}, {"index", index}});
    EXPECT_EQ(reply.status, 400) << index;
  }
  EXPECT_EQ(service
                .get("/api/documents/scene-summary",
                     {{"folder_path", folder}, {"chapter_filename", "01-one.md"}})
                .status,
            422);
  EXPECT_EQ(disk(), before);
}

TEST_F(SummariesApi, RenameKeepsSummariesAndDeleteRemovesThem) {
  create_chapter("One");
  create_chapter("Two");
  const std::string folder = root.string();
  for (const char* chapter : {"01-one.md", "02-two.md"}) {
    service.post("/api/documents/chapter-summary",
                 {{"folder_path", folder}, {"chapter_filename", chapter}, {"content", "s"}});
    service.post("/api/documents/scene-summary", {{"folder_path", folder},
                                                  {"chapter_filename", chapter},
                                                  {"index", 1},
                                                  {"title", "t"},
                                                  {"content", "c"}});
  }
  service.post("/api/documents/rename-chapter",
               {{"folder_path", folder}, {"filename", "01-one.md"}, {"new_title", "Uno"}});
  EXPECT_EQ(service
                .get("/api/documents/chapter-summary",
                     {{"folder_path", folder}, {"chapter_filename", "01-one.md"}})
                .body["exists"],
            true);

  ASSERT_EQ(
      service.del("/api/documents/chapter", {{"folder_path", folder}, {"filename", "01-one.md"}})
          .status,
      200);
  EXPECT_FALSE(fs::exists(root / "summaries" / "chapters" / "01-one.md"));
  EXPECT_FALSE(fs::exists(root / "summaries" / "scenes" / "01-one"));
  // The other chapter's summaries are untouched.
  EXPECT_TRUE(fs::exists(root / "summaries" / "chapters" / "02-two.md"));
  EXPECT_TRUE(fs::exists(root / "summaries" / "scenes" / "02-two" / "01.md"));
  auto all = service.get("/api/documents/all-scene-summaries", {{"folder_path", folder}});
  ASSERT_EQ(all.body.size(), 1u);
  EXPECT_EQ(all.body[0]["chapter_filename"], "02-two.md");
}

TEST_F(SummariesApi, OneOddFolderDoesNotHideTheOtherScenes) {
  create_chapter("One");
  service.post("/api/documents/scene-summary", {{"folder_path", root.string()},
                                                {"chapter_filename", "01-one.md"},
                                                {"index", 1},
                                                {"title", "t"},
                                                {"content", "c"}});
  write_text(root / "summaries" / "scenes" / "odd\\name" / "01.md", "stray");
  fs::create_directories(manuscript() / "02-folder.md");  // a chapter name taken by a folder
  write_text(root / "summaries" / "scenes" / "02-folder" / "01.md", "stray");
  fs::create_directories(root / "summaries" / "scenes" / "01-one" / "02.md");  // not a file
  auto all = service.get("/api/documents/all-scene-summaries", {{"folder_path", root.string()}});
  ASSERT_EQ(all.status, 200) << all.detail();
  ASSERT_EQ(all.body.size(), 1u);
  EXPECT_EQ(all.body[0]["chapter_filename"], "01-one.md");
  EXPECT_EQ(all.body[0]["scenes"].size(), 1u);
}

TEST_F(SummariesApi, DeletingAChapterTakesItsSummariesFirstAndTheChapterLast) {
  create_chapter("One");
  const std::string folder = root.string();
  service.post("/api/documents/scene-summary", {{"folder_path", folder},
                                                {"chapter_filename", "01-one.md"},
                                                {"index", 1},
                                                {"title", "t"},
                                                {"content", "c"}});
  // The chapter summary cannot go (a folder stands in its place): nothing goes, and the chapter
  // stays to be deleted again.
  fs::create_directories(root / "summaries" / "chapters" / "01-one.md");
  const auto before = disk();
  EXPECT_EQ(
      service.del("/api/documents/chapter", {{"folder_path", folder}, {"filename", "01-one.md"}})
          .status,
      400);
  EXPECT_EQ(disk(), before);

  // A folder of the author's inside the scene folder stays; the summaries and the chapter go.
  fs::remove(root / "summaries" / "chapters" / "01-one.md");
  write_text(root / "summaries" / "scenes" / "01-one" / "mine" / "keep.md", "mine");
  ASSERT_EQ(
      service.del("/api/documents/chapter", {{"folder_path", folder}, {"filename", "01-one.md"}})
          .status,
      200);
  EXPECT_FALSE(fs::exists(manuscript() / "01-one.md"));
  EXPECT_FALSE(fs::exists(root / "summaries" / "scenes" / "01-one" / "01.md"));
  EXPECT_EQ(read_text(root / "summaries" / "scenes" / "01-one" / "mine" / "keep.md"), "mine");
}

TEST_F(SummariesApi, StorageIsUsableWithoutTheService) {
  create_chapter("One");
  EXPECT_FALSE(summaries::read_chapter_summary(root, "01-one.md"));
  summaries::write_chapter_summary(root, "01-one.md", "brief");
  EXPECT_EQ(summaries::read_chapter_summary(root, "01-one.md"), "brief");
}

}  // namespace
}  // namespace tessaly::testing
