// Saving beside other editors (the version a save is based on) and the version history of
// chapters and notes: every saved version kept as its own bytes, stored once, thinned with age, bounded in size,
// restorable, and kept through a rename and for a month after a delete.
#include <fstream>
#include <set>

#include "support/project_fixture.hpp"

#include "core/clock.hpp"
#include "core/error.hpp"
#include "documents/document_saves.hpp"
#include "documents/history.hpp"
#include "documents/versions.hpp"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;
using documents::DocKind;
using documents::HistoryEntry;

class History : public ProjectTest {
 protected:
  void TearDown() override { core::testing::set_clock({}); }

  /// Runs the service's clock from `start`, moved on by hand.
  void fake_clock(core::TimePoint start) {
    clock_now = start;
    core::testing::set_clock([this] { return clock_now; });
  }

  json read(const std::string& kind, const std::string& filename) {
    auto reply = service.get("/api/documents/" + kind,
                             {{"folder_path", root.string()}, {"filename", filename}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body;
  }

  Reply save(const std::string& kind, const std::string& filename, const std::string& content,
             const json& base_version = nullptr) {
    json body = {{"folder_path", root.string()}, {"filename", filename}, {"content", content}};
    if (!base_version.is_null()) body["base_version"] = base_version;
    return service.post("/api/documents/" + kind, body);
  }

  json history(const std::string& kind, const std::string& filename) {
    auto reply =
        service.get("/api/documents/history",
                    {{"folder_path", root.string()}, {"filename", filename}, {"kind", kind}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body;
  }

  Reply version_text(const std::string& kind, const std::string& filename, const std::string& id) {
    return service.get(
        "/api/documents/history-version",
        {{"folder_path", root.string()}, {"filename", filename}, {"kind", kind}, {"id", id}});
  }

  std::set<std::string> objects() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root / ".tessaly/history/objects", ec))
      names.insert(entry.path().filename().string());
    return names;
  }

  core::TimePoint clock_now;
};

TEST_F(History, ASaveBasedOnAnOlderVersionIsRefusedAndWritesNothing) {
  write_text(manuscript() / "01-a.md", "first\n");
  json opened = read("chapter", "01-a.md");
  ASSERT_TRUE(opened["version"].is_string());
  EXPECT_EQ(opened["version"], documents::content_version("first\n"));

  auto saved = save("chapter", "01-a.md", "second\n", opened["version"]);
  ASSERT_EQ(saved.status, 200) << saved.detail();
  EXPECT_EQ(saved.body["version"], documents::content_version("second\n"));

  // Another program writes the file; a save still based on "second" must not replace its text.
  write_text(manuscript() / "01-a.md", "from another editor\n");
  auto refused = save("chapter", "01-a.md", "mine\n", saved.body["version"]);
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.detail().find("changed on disk"), std::string::npos) << refused.detail();
  EXPECT_EQ(refused.body["content"], "from another editor\n");
  EXPECT_EQ(refused.body["version"], documents::content_version("from another editor\n"));
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "from another editor\n");

  // "Keep mine": the same save with the new base goes through.
  auto kept = save("chapter", "01-a.md", "mine\n", refused.body["version"]);
  ASSERT_EQ(kept.status, 200) << kept.detail();
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "mine\n");

  // A file gone from disk: the 409 says so with null version and content.
  fs::remove(manuscript() / "01-a.md");
  auto gone = save("chapter", "01-a.md", "again\n", kept.body["version"]);
  EXPECT_EQ(gone.status, 409);
  EXPECT_TRUE(gone.body["version"].is_null());
  EXPECT_TRUE(gone.body["content"].is_null());
  EXPECT_FALSE(fs::exists(manuscript() / "01-a.md"));
  auto probe =
      service.get("/api/documents/version",
                  {{"folder_path", root.string()}, {"filename", "01-a.md"}, {"kind", "chapter"}});
  ASSERT_EQ(probe.status, 200) << probe.detail();
  EXPECT_EQ(probe.body["exists"], false);
}

TEST_F(History, SavesWithoutABaseVersionBehaveAsBefore) {
  write_text(root / "notes" / "ideas.md", "one\n");
  auto saved = save("note", "ideas.md", "two\n");
  ASSERT_EQ(saved.status, 200) << saved.detail();
  EXPECT_EQ(saved.body["saved"], true);
  EXPECT_EQ(read_text(root / "notes" / "ideas.md"), "two\n");
  EXPECT_EQ(read("note", "ideas.md")["version"], documents::content_version("two\n"));
  // A base_version of the wrong type is named, not ignored.
  auto mistyped = save("note", "ideas.md", "three\n", 42);
  EXPECT_EQ(mistyped.status, 422);
  EXPECT_NE(mistyped.detail().find("base_version"), std::string::npos);
  EXPECT_EQ(read_text(root / "notes" / "ideas.md"), "two\n");
}

TEST_F(History, ASavedVersionSurvivesAnotherProgramWritingTheFileInPlace) {
  write_text(manuscript() / "01-a.md", "old text\n");
  ASSERT_EQ(save("chapter", "01-a.md", "Draft A\n").status, 200);
  json list = history("chapter", "01-a.md");
  ASSERT_EQ(list.size(), 1u);  // the text the editor shows is not offered as an earlier version
  EXPECT_EQ(list[0]["words"], 2);
  EXPECT_EQ(version_text("chapter", "01-a.md", list[0]["id"]).body["content"], "old text\n");

  // Another editor or a sync tool writes the same file (same inode) after the save.
  {
    std::ofstream in_place(manuscript() / "01-a.md", std::ios::in | std::ios::out | std::ios::trunc);
    in_place << "someone else's text\n";
  }
  list = history("chapter", "01-a.md");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(version_text("chapter", "01-a.md", list[0]["id"]).body["content"], "Draft A\n");
  EXPECT_EQ(version_text("chapter", "01-a.md", list[1]["id"]).body["content"], "old text\n");

  // The next save keeps what the other program wrote too.
  ASSERT_EQ(save("chapter", "01-a.md", "Draft B\n").status, 200);
  list = history("chapter", "01-a.md");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(version_text("chapter", "01-a.md", list[0]["id"]).body["content"], "someone else's text\n");
  EXPECT_EQ(version_text("chapter", "01-a.md", list[1]["id"]).body["content"], "Draft A\n");
}

TEST_F(History, IdenticalVersionsAreStoredOnce) {
  write_text(manuscript() / "01-a.md", "x\n");
  for (const char* text : {"a\n", "b\n", "a\n", "b\n", "b\n"})
    ASSERT_EQ(save("chapter", "01-a.md", text).status, 200);
  // Replaced in turn: x, a, b, a (saving "b" over "b" replaces nothing).
  json list = history("chapter", "01-a.md");
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(objects(), (std::set<std::string>{documents::content_version("x\n"),
                                              documents::content_version("a\n"),
                                              documents::content_version("b\n")}));
  // Newest first.
  EXPECT_EQ(version_text("chapter", "01-a.md", list[0]["id"]).body["content"], "a\n");
  EXPECT_EQ(version_text("chapter", "01-a.md", list[3]["id"]).body["content"], "x\n");
}

TEST_F(History, ALineACrashCutShortIsSkippedAndTheNextEntryStillLands) {
  write_text(manuscript() / "01-a.md", "one\n");
  ASSERT_EQ(save("chapter", "01-a.md", "two\n").status, 200);
  const fs::path index = root / ".tessaly/history/chapter/01-a.md.jsonl";
  write_text(index, read_text(index) + R"({"id": "2026)");
  ASSERT_EQ(save("chapter", "01-a.md", "three\n").status, 200);
  json list = history("chapter", "01-a.md");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(version_text("chapter", "01-a.md", list[0]["id"]).body["content"], "two\n");
  EXPECT_EQ(version_text("chapter", "01-a.md", list[1]["id"]).body["content"], "one\n");
}

TEST_F(History, OtherWritesOfChaptersAndNotesKeepHistoryToo) {
  // Applying an outline template replaces the author's outline: the old one stays restorable.
  write_text(root / "notes" / "outline.md", "# My own outline\n");
  auto applied = service.post("/api/projects/apply-outline-template",
                              {{"root_path", root.string()}, {"template_type", "short_story"}});
  ASSERT_EQ(applied.status, 200) << applied.detail();
  json outline = history("note", "outline.md");
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(version_text("note", "outline.md", outline[0]["id"]).body["content"],
            "# My own outline\n");

  // Project-wide replace and its undo write through the same save.
  write_text(manuscript() / "01-a.md", "Mara ran.\n");
  documents::save_project_file(root, "manuscript/01-a.md", "Lena ran.\n");
  documents::save_project_file(root, "notes/ideas.md", "new note\n");
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "Lena ran.\n");
  ASSERT_EQ(history("chapter", "01-a.md").size(), 1u);
  EXPECT_EQ(read_text(root / "notes" / "ideas.md"), "new note\n");
  EXPECT_EQ(history("note", "ideas.md").size(), 0u);  // nothing was replaced
  EXPECT_THROW(documents::save_project_file(root, "../escape.md", "x"), core::ApiError);
}

TEST(HistoryThinning, KeepsEveryVersionOfADayThenHourlyDailyWeekly) {
  const core::TimePoint now = core::TimePoint(std::chrono::seconds(1'800'000'000));
  std::vector<HistoryEntry> entries;  // a save every ten minutes for a year, newest first
  for (auto age = 0min; age < 24h * 365; age += 10min)
    entries.push_back({std::to_string(age.count()), now - age, 0, std::to_string(age.count()), 1});
  auto kept = documents::thinned(entries, now);

  auto count_between = [&](auto from, auto to) {
    return std::count_if(kept.begin(), kept.end(), [&](const HistoryEntry& e) {
      return now - e.saved_at >= from && now - e.saved_at < to;
    });
  };
  EXPECT_EQ(count_between(0h, 24h), 144);
  EXPECT_NEAR(count_between(24h, 24h * 7), 6 * 24, 1);
  EXPECT_NEAR(count_between(24h * 7, 24h * 30), 23, 1);
  EXPECT_NEAR(count_between(24h * 30, 24h * 365), (365 - 30) / 7, 1);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(),
                             [](const auto& a, const auto& b) { return a.saved_at > b.saved_at; }));
  // The newest entry of each bucket survives, so the version just before a quiet day is kept.
  EXPECT_EQ(kept.front().id, entries.front().id);
}

TEST_F(History, AYearOfSavesThinsAndDropsObjectsNoEntryNames) {
  const auto start = core::TimePoint(std::chrono::seconds(1'800'000'000));
  fake_clock(start);
  write_text(manuscript() / "01-a.md", "start\n");
  // A save every third day for most of a year, then one every four hours in the last week.
  std::vector<core::TimePoint> times;
  for (int day = 0; day < 358; day += 3) times.push_back(start + 24h * day + 9h);
  for (int day = 358; day < 365; ++day)
    for (int hour = 0; hour < 24; hour += 4)
      times.push_back(start + 24h * day + std::chrono::hours(hour));
  for (size_t n = 0; n < times.size(); ++n) {
    clock_now = times[n];
    ASSERT_EQ(save("chapter", "01-a.md", "save " + std::to_string(n) + "\n").status, 200);
  }
  documents::tidy_history(root);
  json list = history("chapter", "01-a.md");
  // Every save of the last day, one an hour (here every save) for the week before, one a day (here
  // every save) for the month before that, one a week after: about 6 + 36 + 8 + 48.
  EXPECT_GT(list.size(), 85u);
  EXPECT_LT(list.size(), 110u);
  std::set<std::string> named;
  for (const auto& entry : list) {
    auto text = version_text("chapter", "01-a.md", entry["id"]);
    ASSERT_EQ(text.status, 200) << entry["id"];
    named.insert(documents::content_version(text.body["content"].get<std::string>()));
  }
  named.insert(documents::content_version(read_text(manuscript() / "01-a.md")));  // the text saved last
  EXPECT_EQ(objects(), named);

  auto usage = service.get("/api/documents/history-usage", {{"folder_path", root.string()}});
  ASSERT_EQ(usage.status, 200) << usage.detail();
  EXPECT_EQ(usage.body["versions"], list.size() + 1);
  EXPECT_GT(usage.body["bytes"].get<long long>(), 0);
  EXPECT_EQ(usage.body["limit_bytes"], documents::kHistoryLimitBytes);
}

TEST_F(History, BeyondTheSizeBoundTheOldestVersionsGoFirst) {
  write_text(manuscript() / "01-a.md", std::string(1000, 'a'));
  write_text(root / "notes" / "n.md", std::string(1000, 'n'));
  fake_clock(core::TimePoint(std::chrono::seconds(1'800'000'000)));
  for (int i = 0; i < 5; ++i) {
    clock_now += 1min;
    ASSERT_EQ(save("chapter", "01-a.md", std::string(1000, char('b' + i))).status, 200);
    clock_now += 1min;
    ASSERT_EQ(save("note", "n.md", std::string(1000, char('o' + i))).status, 200);
  }
  documents::tidy_history(root, 4500);
  // Four versions fit: the two saved last of each (one of them the text on disk).
  auto chapter = history("chapter", "01-a.md");
  auto note = history("note", "n.md");
  ASSERT_EQ(chapter.size() + note.size(), 2u);
  EXPECT_EQ(version_text("chapter", "01-a.md", chapter.back()["id"]).body["content"],
            std::string(1000, 'e'));
  EXPECT_EQ(objects().size(), 4u);
}

TEST_F(History, RestoreIsASaveThatCanItselfBeUndone) {
  write_text(manuscript() / "01-a.md", "draft one\n");
  fake_clock(core::TimePoint(std::chrono::seconds(1'800'000'000)));
  ASSERT_EQ(save("chapter", "01-a.md", "draft two\n").status, 200);
  clock_now += 1min;
  json older = history("chapter", "01-a.md")[0];
  std::string restored = version_text("chapter", "01-a.md", older["id"]).body["content"];
  auto restore = save("chapter", "01-a.md", restored, read("chapter", "01-a.md")["version"]);
  ASSERT_EQ(restore.status, 200) << restore.detail();
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "draft one\n");

  // The text the restore replaced is the newest version: restoring it undoes the restore.
  json newest = history("chapter", "01-a.md")[0];
  EXPECT_EQ(version_text("chapter", "01-a.md", newest["id"]).body["content"], "draft two\n");
  ASSERT_EQ(save("chapter", "01-a.md", "draft two\n", restore.body["version"]).status, 200);
  EXPECT_EQ(read_text(manuscript() / "01-a.md"), "draft two\n");
}

TEST_F(History, RenameKeepsTheHistoryAndDeleteKeepsItInTheTrashForAMonth) {
  const auto start = core::TimePoint(std::chrono::seconds(1'800'000'000));
  fake_clock(start);
  json chapter = create_chapter("Night");
  const std::string filename = chapter["filename"];
  ASSERT_EQ(save("chapter", filename, "# Night\n\nwords\n").status, 200);
  auto renamed =
      service.post("/api/documents/rename-chapter",
                   {{"folder_path", root.string()}, {"filename", filename}, {"new_title", "Day"}});
  ASSERT_EQ(renamed.status, 200) << renamed.detail();
  json list = history("chapter", filename);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(version_text("chapter", filename, list[0]["id"]).body["content"], "# Night\n\nwords\n");

  clock_now = start + 24h * 20;  // the month in the trash counts from the delete
  ASSERT_EQ(
      service
          .del("/api/documents/chapter", {{"folder_path", root.string()}, {"filename", filename}})
          .status,
      200);
  EXPECT_EQ(history("chapter", filename).size(), 0u);
  const fs::path trash = root / ".tessaly/history/trash";
  ASSERT_EQ(std::distance(fs::directory_iterator(trash), fs::directory_iterator()), 1);
  const std::string last_text = "# Day\n\nwords\n";
  EXPECT_TRUE(objects().contains(documents::content_version(last_text)));

  clock_now = start + 24h * 49;
  documents::tidy_history(root);
  EXPECT_TRUE(objects().contains(documents::content_version(last_text)));
  clock_now = start + 24h * 51;
  documents::tidy_history(root);
  EXPECT_EQ(std::distance(fs::directory_iterator(trash), fs::directory_iterator()), 0);
  EXPECT_TRUE(objects().empty());
}

TEST_F(History, BadQueriesAreRefusedClearly) {
  write_text(manuscript() / "01-a.md", "x\n");
  struct Case {
    httplib::Params params;
    int status;
  };
  const std::string folder = root.string();
  const Case cases[] = {
      {{{"folder_path", folder}, {"filename", "01-a.md"}, {"kind", "poem"}}, 400},
      {{{"folder_path", folder}, {"filename", "../01-a.md"}, {"kind", "chapter"}}, 400},
      {{{"folder_path", folder}, {"filename", "01-a.md"}}, 422},
      {{{"folder_path", folder}, {"filename", "01-a.md"}, {"kind", "chapter"}, {"id", "nope"}},
       404},
      {{{"folder_path", folder},
        {"filename", "01-a.md"},
        {"kind", "chapter"},
        {"id", "../../../../etc/passwd"}},
       404},
  };
  for (const auto& c : cases) {
    const bool with_id = c.params.count("id") > 0;
    auto reply = service.get(with_id ? "/api/documents/history-version" : "/api/documents/history",
                             c.params);
    EXPECT_EQ(reply.status, c.status) << reply.detail();
    EXPECT_FALSE(reply.detail().empty());
  }
}

TEST_F(History, AVersionChangedInPlaceByAnotherProgramIsNoLongerOffered) {
  write_text(manuscript() / "01-a.md", "kept\n");
  ASSERT_EQ(save("chapter", "01-a.md", "next\n").status, 200);
  write_text(root / ".tessaly/history/objects" / documents::content_version("kept\n"), "other\n");
  json list = history("chapter", "01-a.md");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(version_text("chapter", "01-a.md", list[0]["id"]).status, 404);
}

}  // namespace
}  // namespace tessaly::testing
