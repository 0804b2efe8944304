// Replace and restore: round trips through snapshots, the stale-hit refusal, a replace failing
// part-way, pruning, and snapshot paths confined to the project's snapshot folder.
#include <cerrno>
#include <fstream>

#include "core/atomic_file.hpp"
#include "core/file_errors.hpp"
#include "support/project_fixture.hpp"

namespace tessaly::testing {
namespace {

// Drives search, replace and restore over two chapters and a note. A replacement names its hits by
// position in an earlier search, so a test has to call find() with the same query before
// replace(), and search again once the text has moved.
class ReplaceApi : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // With case folded this file has three whole-word hits: 0 on the first line, then 1 for "fox"
    // and 2 for "Fox" on the second.
    write_text(manuscript() / "01-a.md", "The fox ran.\nA fox, a Fox.\n");
    // The CRLF line ends are here to show that replacing and restoring leave them as they were.
    write_text(manuscript() / "02-b.md", "No match here.\r\nfox\r\n");
    write_text(root / "notes" / "outline.md", "plain\n");
  }

  // Asks for whole words just as replace() does, so that the hit numbers mean the same hits in
  // both calls.
  Reply find(const std::string& query = "fox") {
    return service.post("/api/search/find",
                        {{"project_path", root.string()}, {"query", query}, {"whole_word", true}});
  }
  // Each selection pairs a file with its hit_indices, which count from 0 within that file and not
  // across the whole search.
  Reply replace(const json& selections, const std::string& query = "fox") {
    return service.post("/api/search/replace", {{"project_path", root.string()},
                                                {"query", query},
                                                {"replacement", "wolf"},
                                                {"case_sensitive", false},
                                                {"whole_word", true},
                                                {"selections", selections}});
  }
  Reply restore(const std::string& snapshot_dir) {
    return service.post("/api/search/restore",
                        {{"project_path", root.string()}, {"snapshot_dir", snapshot_dir}});
  }
  // The folder may not exist before the first replace, and a directory iterator would throw on it,
  // so that case counts as 0. The empty braces stand for the end iterator.
  size_t snapshot_count() const {
    fs::path folder = root / ".tessaly" / "snapshots";
    if (!fs::exists(folder)) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
  }
};

TEST_F(ReplaceApi, ReplaceChosenHitsThenRestoreBothFiles) {
  ASSERT_EQ(find().body["total_hits"], 4);
  // Leaves out hit 1, so the middle "fox" has to survive between two replaced ones.
  auto done = replace(json::array({{{"file_relpath", "manuscript/01-a.md"}, {"hit_indices", {0, 2}}},
                                   {{"file_relpath", "manuscript/02-b.md"}, {"hit_indices", {0}}}}));
  ASSERT_EQ(done.status, 200) << done.detail();
  EXPECT_EQ(done.body["files_modified"], 2);
  // Two hits in the first chapter and one in the second.
  EXPECT_EQ(done.body["replacements_made"], 3);
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "The wolf ran.\nA fox, a wolf.\n");
  EXPECT_EQ(read_text(manuscript() / "02-b.md"), "No match here.\r\nwolf\r\n");
  fs::path snapshot = done.body["snapshot_dir"].get<std::string>();
  // The reply gives the full path of the snapshot, which sits directly in the snapshots folder;
  // restore() takes that path as it stands.
  EXPECT_EQ(snapshot.parent_path(), root / ".tessaly" / "snapshots");

  auto undone = restore(snapshot.string());
  ASSERT_EQ(undone.status, 200) << undone.detail();
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "The fox ran.\nA fox, a Fox.\n");
  EXPECT_EQ(read_text(manuscript() / "02-b.md"), "No match here.\r\nfox\r\n");
  // The note was not part of the replace and must come through the restore untouched.
  EXPECT_EQ(read_text(root / "notes" / "outline.md"), "plain\n");
  // A snapshot named relative to the project works as well.
  EXPECT_EQ(restore((fs::path(".tessaly/snapshots") / snapshot.filename()).string()).status, 200);
}

TEST_F(ReplaceApi, StaleHitsAreRefusedAndNothingIsWritten) {
  ASSERT_EQ(find().status, 200);
  // The author saved the chapter with a new word before the first hit on its line.
  write_text(manuscript() / "01-a.md", "The red fox ran.\nA fox, a Fox.\n");
  auto before = disk();
  // Adding "red " moves the first hit from column 4 to column 8. The second chapter has not
  // changed, yet one stale file is enough to refuse the whole request, so neither file is written.
  auto stale = replace(json::array({{{"file_relpath", "manuscript/01-a.md"}, {"hit_indices", {0}}},
                                    {{"file_relpath", "manuscript/02-b.md"}, {"hit_indices", {0}}}}));
  EXPECT_EQ(stale.status, 409);
  EXPECT_NE(stale.detail().find("Search again"), std::string::npos) << stale.detail();
  EXPECT_EQ(disk(), before);

  // An edit after the hits leaves their positions valid.
  ASSERT_EQ(find().status, 200);
  // The new words come after hit 2, which stays at column 9 of the second line, so its recorded
  // position still points at "Fox".
  write_text(manuscript() / "01-a.md", "The red fox ran.\nA fox, a Fox. The end.\n");
  ASSERT_EQ(replace(json::array({{{"file_relpath", "manuscript/01-a.md"}, {"hit_indices", {2}}}}))
                .status,
            200);
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "The red fox ran.\nA fox, a wolf. The end.\n");

  // A second replace of the same hits without a new search finds them gone.
  before = disk();
  // The text at that position is now "wolf", so the recorded hit no longer matches the file.
  auto again = replace(json::array({{{"file_relpath", "manuscript/01-a.md"}, {"hit_indices", {2}}}}));
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(disk(), before);

  // Without any search for the query there is nothing to replace by position.
  EXPECT_EQ(replace(json::array({{{"file_relpath", "manuscript/02-b.md"}, {"hit_indices", {0}}}}),
                    "ran")
                .status,
            409);
}

/// Makes every write into `folder` fail as an unwritable folder would (the hook runs before a
/// write's rename; the temp file is removed as a failed write removes it).
void refuse_writes_into(const fs::path& folder) {
  // The hook is not told which file is being written. A temp file lying in the folder is the sign
  // that the write belongs there; if none is found, the write goes ahead.
  core::testing::set_before_rename_hook([folder] {
    for (const auto& entry : fs::directory_iterator(folder))
      if (core::is_temp_file_name(entry.path().filename().string())) {
        // Leaving the loop by the throw right after the removal means the iterator is not used
        // again on the changed folder.
        fs::remove(entry.path());
        // EACCES is what the replies below report as "permission denied" and, when no file could
        // be changed, as status 403.
        throw core::file_error(EACCES, folder, core::FileAction::kSave);
      }
  });
}

TEST_F(ReplaceApi, AReplaceFailingPartWayNamesWhatItChangedAndUndoesThatOnly) {
  write_text(root / "notes" / "den.md", "a fox den\n");
  // The note stands between the two chapters, so replacing the second chapter shows that the work
  // goes on after a failure.
  const json selections =
      json::array({{{"file_relpath", "manuscript/01-a.md"}, {"hit_indices", {0, 2}}},
                   {{"file_relpath", "notes/den.md"}, {"hit_indices", {0}}},
                   {{"file_relpath", "manuscript/02-b.md"}, {"hit_indices", {0}}}});

  // The notes folder cannot be written: the chapters are still replaced, the note is named.
  ASSERT_EQ(find().status, 200);
  refuse_writes_into(root / "notes");
  auto partly = replace(selections);
  // Cleared before the first check, because a failing ASSERT leaves the test at once and would
  // leave the hook in place for whatever runs next.
  core::testing::set_before_rename_hook({});
  ASSERT_EQ(partly.status, 200) << partly.detail();
  EXPECT_EQ(partly.body["files"], json({"manuscript/01-a.md", "manuscript/02-b.md"}));
  EXPECT_EQ(partly.body["files_modified"], 2);
  // Two hits in the first chapter and one in the second; the hit in the note is not counted
  // because its file was not written.
  EXPECT_EQ(partly.body["replacements_made"], 3);
  ASSERT_EQ(partly.body["failed"].size(), 1u);
  EXPECT_EQ(partly.body["failed"][0]["file_relpath"], "notes/den.md");
  EXPECT_NE(partly.body["failed"][0]["reason"].get<std::string>().find("permission denied"),
            std::string::npos);
  EXPECT_EQ(read_text(root / "notes" / "den.md"), "a fox den\n");
  EXPECT_EQ(read_text(manuscript() / "02-b.md"), "No match here.\r\nwolf\r\n");

  // Undo puts back the files that were changed, and names only those.
  write_text(root / "notes" / "den.md", "the author's own note\n");
  auto undone = restore(partly.body["snapshot_dir"].get<std::string>());
  ASSERT_EQ(undone.status, 200) << undone.detail();
  EXPECT_EQ(undone.body["files"], json({"manuscript/01-a.md", "manuscript/02-b.md"}));
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "The fox ran.\nA fox, a Fox.\n");
  EXPECT_EQ(read_text(manuscript() / "02-b.md"), "No match here.\r\nfox\r\n");
  EXPECT_EQ(read_text(root / "notes" / "den.md"), "the author's own note\n");

  // Another program writes a chapter while the replace runs: its text stays, and it is named.
  write_text(root / "notes" / "den.md", "a fox den\n");
  // The restore put the chapters back and the note was rewritten, so the hits need a new search.
  ASSERT_EQ(find().status, 200);
  bool wrote = false;
  core::testing::set_before_rename_hook([&] {
    // std::exchange returns the old value and sets the flag, so the outside write happens only at
    // the first rename. The second chapter comes last in the selections, so its text changes after
    // the replace has begun and before its own turn.
    if (!std::exchange(wrote, true)) std::ofstream(manuscript() / "02-b.md") << "fox, by a sync tool\n";
  });
  auto raced = replace(selections);
  core::testing::set_before_rename_hook({});
  ASSERT_EQ(raced.status, 200) << raced.detail();
  // The files on either side of the conflict are still reported in selection order, leaving out
  // the one that was skipped.
  EXPECT_EQ(raced.body["files"], json({"manuscript/01-a.md", "notes/den.md"}));
  ASSERT_EQ(raced.body["failed"].size(), 1u);
  EXPECT_EQ(raced.body["failed"][0]["file_relpath"], "manuscript/02-b.md");
  EXPECT_NE(raced.body["failed"][0]["reason"].get<std::string>().find("changed on disk"),
            std::string::npos);
  // The outside text also contains "fox", and still nothing in it is replaced.
  EXPECT_EQ(read_text(manuscript() / "02-b.md"), "fox, by a sync tool\n");
  EXPECT_EQ(read_text(root / "notes" / "den.md"), "a wolf den\n");
}

TEST_F(ReplaceApi, AReplaceThatChangesNoFileIsRefusedAndKeepsNoSnapshot) {
  ASSERT_EQ(find().status, 200);
  // Taken before the request, so that the check below shows the failed replace left no extra
  // snapshot behind.
  const size_t snapshots = snapshot_count();
  refuse_writes_into(manuscript());
  auto refused = replace(json::array({{{"file_relpath", "manuscript/01-a.md"}, {"hit_indices", {0}}},
                                      {{"file_relpath", "manuscript/02-b.md"}, {"hit_indices", {0}}}}));
  core::testing::set_before_rename_hook({});
  EXPECT_EQ(refused.status, 403);
  // Searching backwards from position 0 can only match at the start, so this checks that the
  // message begins with these words and names the first file that failed.
  EXPECT_EQ(refused.detail().rfind("Nothing was replaced. manuscript/01-a.md: ", 0), 0u)
      << refused.detail();
  // Only the first file is spelled out in the message; the others are given as a number, while the
  // failed list holds both.
  EXPECT_NE(refused.detail().find("1 more files"), std::string::npos) << refused.detail();
  EXPECT_EQ(refused.body["failed"].size(), 2u);
  EXPECT_EQ(refused.body["files"], json::array());
  EXPECT_EQ(snapshot_count(), snapshots);
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "The fox ran.\nA fox, a Fox.\n");
  EXPECT_EQ(read_text(manuscript() / "02-b.md"), "No match here.\r\nfox\r\n");
}

TEST_F(ReplaceApi, KeepsTheNewestTwentySnapshots) {
  std::vector<std::string> taken;
  // Two rounds more than the limit, so exactly the first two snapshots have to go.
  for (int i = 0; i < 22; ++i) {
    // Puts the word back each time, since the round before turned it into "wolf" and the replace
    // would find nothing to change.
    write_text(manuscript() / "02-b.md", "fox\n");
    ASSERT_EQ(find().status, 200);
    auto done = replace(json::array({{{"file_relpath", "manuscript/02-b.md"}, {"hit_indices", {0}}}}));
    ASSERT_EQ(done.status, 200) << done.detail();
    taken.push_back(done.body["snapshot_dir"]);
  }
  EXPECT_EQ(snapshot_count(), 20u);
  EXPECT_FALSE(fs::exists(taken[0]));
  EXPECT_FALSE(fs::exists(taken[1]));
  EXPECT_TRUE(fs::exists(taken[2]));
  // A removed snapshot has a well-formed path to something that no longer exists, so the answer is
  // 404 and not the 400 given for a path outside the snapshots folder.
  EXPECT_EQ(restore(taken[0]).status, 404);
  EXPECT_EQ(restore(taken.back()).status, 200);
}

TEST_F(ReplaceApi, RefusesPathsOutsideTheirFolders) {
  ASSERT_EQ(find().status, 200);
  auto done = replace(json::array({{{"file_relpath", "manuscript/02-b.md"}, {"hit_indices", {0}}}}));
  ASSERT_EQ(done.status, 200);
  fs::path snapshot = done.body["snapshot_dir"].get<std::string>();
  // Laid out like a snapshot, with a manifest and a files folder, so that only its location can be
  // the reason for refusing it. If it were restored, the chapter would read "planted".
  write_text(root / "elsewhere" / "manifest.json", R"({"files": ["manuscript/02-b.md"]})");
  write_text(root / "elsewhere" / "files" / "manuscript" / "02-b.md", "planted\n");
  auto before = disk();
  // Location is judged from both sides: besides folders elsewhere and paths that climb out with
  // "..", the parent of the snapshots folder and a folder inside a real snapshot are refused too.
  const std::string refused[] = {
      (root / "elsewhere").string(),
      "elsewhere",
      "../elsewhere",
      ".tessaly/snapshots/../../elsewhere",
      (snapshot / "files").string(),
      (root / ".tessaly").string(),
      "/etc",
      "",
  };
  for (const auto& path : refused) EXPECT_EQ(restore(path).status, 400) << path;
  EXPECT_EQ(disk(), before);

  // With a search on record, a refusal with 400 comes from the path itself and not from missing
  // hits, which would give 409.
  ASSERT_EQ(find().status, 200);
  // Lying inside the project is not enough: project.json and the exports folder are refused as
  // well, and so is a path that starts in the manuscript folder but climbs out of it.
  for (const char* relpath : {"../outside.md", "project.json", ".tessaly/x.md", "exports/a.md",
                              "/etc/passwd", "manuscript/../project.json"}) {
    auto reply = replace(json::array({{{"file_relpath", relpath}, {"hit_indices", {0}}}}));
    EXPECT_EQ(reply.status, 400) << relpath << ": " << reply.detail();
  }
  EXPECT_EQ(disk(), before);
}

TEST_F(ReplaceApi, RefusesMalformedSelections) {
  ASSERT_EQ(find().status, 200);
  auto before = disk();
  // Each of these has the wrong shape: an index given as text, a missing index list, a missing
  // file, a bare string in place of an object, and no array at all.
  const json bad[] = {
      json::array({{{"file_relpath", "manuscript/01-a.md"}, {"hit_indices", {"0"}}}}),
      json::array({{{"file_relpath", "manuscript/01-a.md"}}}),
      json::array({{{"hit_indices", {0}}}}),
      json::array({"manuscript/01-a.md"}),
      json("manuscript/01-a.md"),
  };
  for (const auto& selections : bad) EXPECT_EQ(replace(selections).status, 422) << selections;
  // A negative index has the right type but can never name a hit, so it gets 400 rather than 422.
  EXPECT_EQ(replace(json::array({{{"file_relpath", "manuscript/01-a.md"}, {"hit_indices", {-1}}}}))
                .status,
            400);
  EXPECT_EQ(replace(json::array()).status, 400);
  // The chapter has only hits 0 to 2. An index past the last one is treated like a stale hit,
  // because it does not fit the recorded search.
  EXPECT_EQ(replace(json::array({{{"file_relpath", "manuscript/01-a.md"}, {"hit_indices", {99}}}}))
                .status,
            409);
  EXPECT_EQ(service.post("/api/search/replace", {{"project_path", root.string()}, {"query", "fox"}})
                .status,
            422);
  // One comparison at the end covers the whole series of refused requests.
  EXPECT_EQ(disk(), before);
}

}  // namespace
}  // namespace tessaly::testing
