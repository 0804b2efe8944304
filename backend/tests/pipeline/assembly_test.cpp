// Assembly in manuscript/: what it shows before it writes, chapters of an earlier longer outline,
// and the kept runs (archives and snapshots) that it and the author's moves leave behind.
#include "core/clock.hpp"
#include "pipeline/archive.hpp"
#include "pipeline_fixture.hpp"

namespace tessaly::testing {
namespace {

// Runs whole books through the pipeline and compares what lies on disk before and after:
// manuscript files, ledger, snapshots and archives. The tests write into the manuscript themselves
// to play the author, then check that assembly tells such files from its own. A second run in the
// same project needs the fake reset and new replies scripted before it advances. The last test
// needs no run: it lays out kept folders by hand and prunes them under a fixed clock.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  if (fs::exists(dir))
    for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

class AssemblyTest : public PipelineTest {
 protected:
  // Starts a fresh run and takes it to the end. The replies are queued before run_to_end, because
  // each advance that calls a model uses them up.
  void complete_run(int chapters) {
    ASSERT_EQ(start({{"rerun_mode", "fresh"}}).status, 200);
    script_whole_run(chapters);
    run_to_end();
    ASSERT_EQ(state()["status"], "complete");
  }
};

TEST_F(AssemblyTest, AShorterRunArchivesTheEarlierRunsChaptersAndKeepsTheAuthors) {
  complete_run(4);
  // Read before the second run, because that run takes the file out of the manuscript and the
  // snapshot must match it exactly.
  const std::string third = read_text(root / "manuscript" / "03-lamp-3.md");
  // Chapters 3 and 4 both come from the longer first run and are absent from the second. The hand
  // edit is the only difference between them, and it decides that 4 stays while 3 goes.
  write_text(root / "manuscript" / "04-lamp-4.md", "# Lamp 4\n\nThe author took this one over.\n");
  fake.reset();
  complete_run(2);

  EXPECT_FALSE(fs::exists(root / "manuscript" / "03-lamp-3.md")) << "not mixed into the book";
  EXPECT_EQ(read_text(root / "manuscript" / "04-lamp-4.md"),
            "# Lamp 4\n\nThe author took this one over.\n");
  // A directory listing has no fixed order. names_in sorts it, and as the names begin with date
  // and time, back() is the newest snapshot.
  const auto snapshots = names_in(root / "pipeline" / "snapshots");
  ASSERT_FALSE(snapshots.empty());
  EXPECT_EQ(
      read_text(root / "pipeline" / "snapshots" / snapshots.back() / "manuscript" / "03-lamp-3.md"),
      third);
  const json log = state()["log"];
  // Later entries overwrite earlier ones, so the loop ends with the log's last assemble entry.
  json assemble;
  for (const auto& entry : log)
    if (entry["phase"] == "assemble") assemble = entry;
  const std::string warnings = assemble["warnings"].dump();
  EXPECT_TRUE(contains(warnings, "03-lamp-3.md")) << warnings;
  EXPECT_TRUE(contains(warnings, "04-lamp-4.md")) << warnings;
  const json ledger = json::parse(read_text(pipeline("manuscript_ledger.json")));
  // The ledger has to follow the move: an archived chapter is no longer listed, while one from the
  // current run is.
  EXPECT_FALSE(ledger["files"].contains("03-lamp-3.md"));
  EXPECT_TRUE(ledger["files"].contains("02-lamp-2.md"));
}

TEST_F(AssemblyTest, ThePreviewSaysWhatAssemblyWillAddReplaceAndKeep) {
  // A file that no run wrote; the preview must list it under "outside" rather than among the
  // chapters.
  write_text(root / "manuscript" / "09-notes-to-self.md", "# Notes\n\nMine.\n");
  complete_run(3);
  write_text(root / "manuscript" / "01-lamp-1.md", "# Lamp 1\n\nRewritten by hand.\n");
  ASSERT_EQ(post("rerun-phase", {{"phase", "writer"}, {"chapter", 2}}).status, 200);
  fake.reset();
  script_writer(2, 310);
  script_critics();
  script_editorial();
  // Four steps lead from writer through critics, editorial and verify_unit to assemble. Only three
  // are scripted, because the gate in verify_unit calls no model.
  for (int i = 0; i < 4; ++i) advance_ok();
  ASSERT_EQ(state()["current_phase"], "assemble");

  auto preview = service.get("/api/pipeline/assembly-preview", {{"project_path", root.string()}});
  ASSERT_EQ(preview.status, 200) << preview.detail();
  EXPECT_EQ(preview.body["ready"], true);
  // Keyed by chapter number, so the checks do not depend on the order of the preview's list.
  std::map<int, json> by_unit;
  for (const auto& chapter : preview.body["chapters"]) by_unit[chapter["unit"]] = chapter;
  EXPECT_EQ(by_unit[1]["action"], "keep");
  EXPECT_EQ(by_unit[2]["action"], "replace");
  // The test sentences have ten words each, so the 310-word draft has a sentence 31. The
  // manuscript's older text has none, which makes that sentence proof of the new draft.
  EXPECT_TRUE(contains(by_unit[2]["after"], "Sentence 31 of chapter 2"));
  EXPECT_EQ(by_unit[2]["before"], read_text(root / "manuscript" / "02-lamp-2.md"));
  EXPECT_EQ(by_unit[3]["action"], "unchanged");
  EXPECT_FALSE(by_unit[3].contains("before"));
  ASSERT_EQ(preview.body["outside"].size(), 1u);
  EXPECT_EQ(preview.body["outside"][0]["action"], "keep");
  EXPECT_TRUE(fs::exists(root / "manuscript" / "02-lamp-2.md")) << "a preview writes nothing";
  EXPECT_FALSE(contains(read_text(root / "manuscript" / "02-lamp-2.md"), "Sentence 31"));
}

TEST_F(AssemblyTest, AnArchivedRunCanBeListedOpenedAndRestored) {
  complete_run(1);
  const std::string first_concept = read_text(pipeline("bible/concept.md"));
  fake.reset();
  // Starting fresh moves the finished run to the archive. One bible step with another concept is
  // then enough to tell the two runs apart.
  ASSERT_EQ(start({{"rerun_mode", "fresh"}}).status, 200);
  reply({{"concept", "A different book."}, {"chapters", outline(2)}, {"format_rules", "Plain."}});
  advance_ok();

  auto listed = service.get("/api/pipeline/archives", {{"project_path", root.string()}});
  ASSERT_EQ(listed.status, 200) << listed.detail();
  ASSERT_EQ(listed.body["archives"].size(), 1u);
  const json archive = listed.body["archives"][0];
  EXPECT_EQ(archive["whole_run"], true);
  const std::string concept_path = archive["path"].get<std::string>() + "/bible/concept.md";
  EXPECT_TRUE(contains(archive["files"].dump(), concept_path));
  auto opened = service.get("/api/pipeline/output-file",
                            {{"project_path", root.string()}, {"path", concept_path}});
  EXPECT_EQ(opened.body["content"], first_concept);

  // Covers a path that climbs out of the archive, an empty run name, a folder elsewhere in the
  // project and a run that does not exist.
  for (const std::string bad : {"pipeline/archive/../bible", "pipeline/archive/", "manuscript",
                                "pipeline/archive/no-such-run"})
    EXPECT_GE(post("restore-archive", {{"archive", bad}}).status, 400) << bad;
  auto restored = post("restore-archive", {{"archive", archive["path"]}});
  ASSERT_EQ(restored.status, 200) << restored.detail();
  EXPECT_EQ(read_text(pipeline("bible/concept.md")), first_concept);
  EXPECT_EQ(state()["status"], "complete") << "the archived run's state came back with it";
  // The restore names the archive it made of the run it replaced, so after the swap both runs
  // still exist.
  EXPECT_TRUE(contains(
      read_text(root / restored.body["archive"].get<std::string>() / "bible" / "concept.md"),
      "A different book."))
      << "what the restore replaced is archived";
}

TEST_F(AssemblyTest, KeptRunsArePrunedByAgeAndSizeButNeverTheNewest) {
  const fs::path archive = root / "pipeline" / "archive";
  // Age is measured from this fixed noon, 1 June 2026, against the date in the folder name; the
  // files themselves have only just been written.
  core::testing::set_clock([] {
    return std::chrono::sys_days(std::chrono::year(2026) / 6 / 1) + std::chrono::hours(12);
  });
  struct Kept {
    std::string name;
    size_t bytes;
  };
  for (const auto& kept : std::vector<Kept>{{"2025-01-01_10-00-00", 10},
                                            {"2026-05-01_10-00-00-before-bible", 600},
                                            {"2026-05-20_10-00-00", 600},
                                            {"2026-05-30_10-00-00", 600}})
    write_text(archive / kept.name / "bible" / "concept.md", std::string(kept.bytes, 'x'));
  // Older than any age limit used here, but the only snapshot. The newest is therefore kept per
  // folder, not across archives and snapshots together.
  write_text(root / "pipeline" / "snapshots" / "2020-01-01_00-00-00" / "snapshot.json", "{}");

  // The limits are 90 days and 1,500 bytes. The 2025 run is 516 days old and goes by age; the
  // other three total 1,800 bytes, so the oldest of them goes too, leaving 1,200.
  pipeline::prune_kept_runs(root, {90, 1'500});
  EXPECT_EQ(names_in(archive),
            (std::vector<std::string>{"2026-05-20_10-00-00", "2026-05-30_10-00-00"}))
      << "the old one by age, the next oldest by size";
  EXPECT_EQ(names_in(root / "pipeline" / "snapshots"),
            std::vector<std::string>{"2020-01-01_00-00-00"})
      << "the newest stays, however old";
  // Even one run of 600 bytes is over a limit of 1, yet the newest has to survive.
  pipeline::prune_kept_runs(root, {90, 1});
  EXPECT_EQ(names_in(archive), std::vector<std::string>{"2026-05-30_10-00-00"});
  // The clock is set outside the fixture, so it must be put back here or later tests in the same
  // process would still see June 2026.
  core::testing::set_clock(nullptr);
}

}  // namespace
}  // namespace tessaly::testing
