// Steering a run: fresh starts and resets that archive instead of deleting, revision, the brief,
// overrides, re-targeting, and one advance at a time.
#include <future>
#include <thread>

#include "pipeline_fixture.hpp"

namespace tessaly::testing {
namespace {

/// Every file under a folder (relative path → content).
std::map<std::string, std::string> files_under(const fs::path& dir) {
  // A missing folder gives an empty map. The keys are relative, so a tree can be compared with its
  // copy elsewhere.
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      out[fs::relative(entry.path(), dir).generic_string()] = read_text(entry.path());
  return out;
}

// Lists the direct entries, plain files too, in no fixed order; callers check that there is just
// one before they use it.
std::vector<fs::path> folders_in(const fs::path& dir) {
  std::vector<fs::path> out;
  if (fs::exists(dir))
    for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path());
  return out;
}

TEST_F(PipelineTest, AFreshStartArchivesThePreviousRunAndLeavesTheManuscriptAlone) {
  // Written before the run begins, to show that neither the phases nor the restart touch the
  // author's own chapter.
  write_text(root / "manuscript" / "01-my-opening.md", "# My opening\n\nWritten by hand.\n");
  ASSERT_EQ(start({{"instructions", "First brief."}}).status, 200);
  script_bible(2);
  script_voice();
  advance_ok();
  advance_ok();
  // Taken before the restart, since afterwards these files are found only in the archive.
  const auto before = files_under(root / "pipeline");
  const auto manuscript = files_under(root / "manuscript");

  auto existing = service.get("/api/pipeline/check-existing", {{"project_path", root.string()}});
  // A bible and a voice already count as material, although no chapter or critic report exists
  // yet.
  EXPECT_EQ(existing.body,
            json({{"has_material", true}, {"chapter_count", 0}, {"critic_count", 0}}));

  auto restart = start({{"instructions", "Second brief."}, {"rerun_mode", "fresh"}});
  ASSERT_EQ(restart.status, 200) << restart.detail();
  const auto archives = folders_in(root / "pipeline" / "archive");
  ASSERT_EQ(archives.size(), 1u);
  // The reply gives the archive relative to the project root, with forward slashes on every
  // platform.
  EXPECT_EQ(restart.body["archive"], fs::relative(archives[0], root).generic_string());
  const auto archived = files_under(archives[0]);
  // Checked in one direction only: each earlier file must be in the archive unchanged, while the
  // archive may hold more. The ASSERT keeps at() from throwing on a missing path.
  for (const auto& [path, text] : before) {
    ASSERT_TRUE(archived.count(path)) << path << " was not archived";
    EXPECT_EQ(archived.at(path), text);
  }
  EXPECT_FALSE(fs::exists(pipeline("bible/concept.md")));
  EXPECT_EQ(files_under(root / "manuscript"), manuscript);
  json fresh = state();
  EXPECT_EQ(fresh["current_phase"], "bible");
  EXPECT_EQ(fresh["instructions"], "Second brief.");
  EXPECT_EQ(fresh["steps"], 0);
}

TEST_F(PipelineTest, ALinkedArchiveIsRefusedAndTheRunStaysInTheProject) {
  ASSERT_EQ(start({{"instructions", "Mine."}}).status, 200);
  script_bible(1);
  advance_ok();
  const fs::path outside = root.parent_path() / "outside";
  fs::create_directories(outside);
  // Both folders that receive moved or copied files now lead out of the project, so using either
  // would carry the run's files to the outside folder.
  for (const char* folder : {"archive", "snapshots"}) fs::create_symlink(outside, root / "pipeline" / folder);
  auto reset = post("reset-run", json::object());
  // Any 4xx will do: the request must be refused as such and not end as a server error.
  EXPECT_GE(reset.status, 400) << reset.detail();
  EXPECT_LT(reset.status, 500) << reset.detail();
  auto fresh = start({{"instructions", "Again."}, {"rerun_mode", "fresh"}});
  EXPECT_GE(fresh.status, 400) << fresh.detail();
  EXPECT_LT(fresh.status, 500) << fresh.detail();
  // The refusal has to come before anything is moved, so the bible is still in place and the
  // outside folder is empty.
  EXPECT_TRUE(fs::exists(pipeline("bible/concept.md")));
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(PipelineTest, ResetArchivesTheRunAndKeepsTheBriefForTheNextStart) {
  ASSERT_EQ(start({{"instructions", "Keep me."}}).status, 200);
  script_bible(1);
  advance_ok();
  auto reset = post("reset-run", json::object());
  ASSERT_EQ(reset.status, 200) << reset.detail();
  EXPECT_TRUE(fs::exists(root / reset.body["archive"].get<std::string>() / "bible" / "concept.md"));
  json after = state();
  EXPECT_EQ(after["active"], false);
  EXPECT_EQ(after["instructions"], "Keep me.");
  // start() sends an empty instructions text, which counts as not given and does not erase the
  // brief.
  ASSERT_EQ(start().status, 200);
  EXPECT_EQ(state()["instructions"], "Keep me.") << "a blank start keeps the stored brief";
  // Neither the archived run nor the new run's state counts as material, so a start here would
  // replace nothing.
  auto check = service.get("/api/pipeline/check-existing", {{"project_path", root.string()}});
  EXPECT_EQ(check.body["has_material"], false);
}

TEST_F(PipelineTest, RevisingKeepsTheBibleAndRewritesEveryChapterWithItsFeedback) {
  ASSERT_EQ(start().status, 200);
  script_whole_run(2);
  run_to_end();
  const std::string bible = read_text(pipeline("bible/concept.md"));
  auto existing = service.get("/api/pipeline/check-existing", {{"project_path", root.string()}});
  // Two chapters read by five critics each give the ten reports.
  EXPECT_EQ(existing.body,
            json({{"has_material", true}, {"chapter_count", 2}, {"critic_count", 10}}));

  auto revise = start({{"rerun_mode", "revise"}});
  ASSERT_EQ(revise.status, 200) << revise.detail();
  EXPECT_TRUE(
      fs::exists(root / revise.body["archive"].get<std::string>() / "prose" / "chapter_01.md"));
  json begun = state();
  // A revision skips the bible, voice and lock and begins at the first chapter's plan, with both
  // chapters queued again.
  EXPECT_EQ(begun["current_phase"], "architect");
  EXPECT_EQ(begun["units"], json({1, 2}));
  EXPECT_EQ(begun["mode"], "revise");
  EXPECT_FALSE(fs::exists(pipeline("COMPLETION_PASS")));
  EXPECT_EQ(read_text(pipeline("bible/concept.md")), bible);

  // Empties the request log, so that the calls counted below are the revision's own.
  fake.reset();
  // Queues the answers for a whole chapter, but the two advances use only the first two, for the
  // architect and the writer.
  script_chapter(1);
  advance_ok();
  advance_ok();
  const auto calls = fake.received("chat");
  // Stops the test here if a call is missing, because the indexes below would then be out of
  // range.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(contains(user_of(calls[0]), "The chapter's previous plan")) << "the plan is revised";
  EXPECT_TRUE(contains(user_of(calls[1]), "This is a revision.")) << "the writer revises";
  EXPECT_TRUE(contains(user_of(calls[1]), "Sentence 1 of chapter 1")) << "from the earlier chapter";
}

TEST_F(PipelineTest, AnEmptyInstructionsTextOnAnAdvanceKeepsTheBrief) {
  ASSERT_EQ(start({{"instructions", "Make it a ghost story."}}).status, 200);
  script_bible(1);
  script_voice();
  advance_ok("");
  EXPECT_EQ(state()["instructions"], "Make it a ghost story.");
  // Request 0 is the bible's; the brief travels in the system message.
  EXPECT_TRUE(contains(system_of(fake.received("chat")[0]), "Make it a ghost story."));

  // Text that differs from the brief directs that step only.
  advance_ok("Keep the samples short.");
  EXPECT_EQ(state()["instructions"], "Make it a ghost story.");
  // Request 1 is the first of the voice phase's two, and it carries the stored brief as well as
  // the extra text.
  const std::string system = system_of(fake.received("chat")[1]);
  EXPECT_TRUE(contains(system, "Make it a ghost story."));
  EXPECT_TRUE(contains(system, "Keep the samples short."));
  // An empty text adds no direction block to the prompt, so the marker must be missing from the
  // bible's request.
  EXPECT_FALSE(contains(system_of(fake.received("chat")[0]), "DIRECTION"));
}

TEST_F(PipelineTest, ApplyingABriefChangesWhatEveryLaterPhaseIsTold) {
  // The brief can be stored before a run exists, and the blank start that follows picks it up.
  auto stored = post("update-instructions", {{"instructions", "Brief before any run."}});
  ASSERT_EQ(stored.status, 200) << stored.detail();
  ASSERT_EQ(start().status, 200);
  EXPECT_EQ(state()["instructions"], "Brief before any run.");

  // A blank brief is the right type but unusable, hence 400; a number is the wrong type, hence
  // 422. Neither changes what is stored.
  EXPECT_EQ(post("update-instructions", {{"instructions", "  \n"}}).status, 400);
  EXPECT_EQ(post("update-instructions", {{"instructions", 5}}).status, 422);
  ASSERT_EQ(post("update-instructions", {{"instructions", "Set it at sea."}}).status, 200);
  EXPECT_EQ(state()["instructions"], "Set it at sea.");
  script_bible(1);
  // The screen still holds the text the run was started with: it is the old brief, not direction.
  advance_ok("Brief before any run.");
  const std::string system = system_of(fake.received("chat")[0]);
  EXPECT_TRUE(contains(system, "Set it at sea."));
  // The old text must not come back as direction, or the model would get two briefs that
  // contradict each other.
  EXPECT_FALSE(contains(system, "Brief before any run.")) << system;
  EXPECT_FALSE(contains(system, "DIRECTION"));
}

TEST_F(PipelineTest, TheAuthorsOwnBibleStandsInForTheModelForOnePhase) {
  ASSERT_EQ(start().status, 200);
  // The run stands at the bible, and an override is taken only for the phase that is up next.
  EXPECT_EQ(post("set-override", {{"phase", "voice"}, {"content", "x"}}).status, 409);
  // Without an outline there would be no chapters to plan, so the text is refused and the error
  // names the heading it lacks.
  auto no_outline = post("set-override", {{"phase", "bible"}, {"content", "Just a premise."}});
  EXPECT_EQ(no_outline.status, 400);
  EXPECT_TRUE(contains(no_outline.detail(), "## Outline"));
  EXPECT_EQ(post("set-override", {{"phase", "bible"}, {"content", "   "}}).status, 400);

  // The two outline items part title from summary differently, one with a dash and one with a
  // colon; the second must still give the bare title Spring Tide.
  const std::string mine =
      "## Concept\nA ferry pilot learns the tides.\n\n## Outline\n1. Low Water — She misses the "
      "crossing.\n2. Spring Tide: The ferry runs aground.\n\n## Format rules\nFirst person.\n";
  ASSERT_EQ(post("set-override", {{"phase", "bible"}, {"content", mine}}).status, 200);
  json bible = advance_ok();
  // No model name in the reply and no request in the fake's log: the author's text took the place
  // of the call.
  EXPECT_FALSE(bible.contains("model_used"));
  EXPECT_TRUE(fake.received("chat").empty());
  // The chapter list comes from the two numbered outline items, just as it would from a model's
  // answer.
  EXPECT_EQ(bible["state"]["units"], json({1, 2}));
  EXPECT_TRUE(contains(read_text(pipeline("bible/concept.md")), "A ferry pilot learns the tides."));
  EXPECT_TRUE(contains(read_text(pipeline("bible/outline.md")), "## Chapter 2: Spring Tide"));
  EXPECT_TRUE(contains(read_text(pipeline("bible/format_rules.md")), "First person."));

  script_voice();
  EXPECT_EQ(advance_ok()["model_used"], "fakeco/writer") << "the next phase uses the model again";
}

TEST_F(PipelineTest, AWriterOverrideIsTheChaptersDraft) {
  ASSERT_EQ(start().status, 200);
  script_bible(2);
  script_voice();
  script_lock(2);
  script_architect(1);
  // Four advances, through bible, voice, lock and architect, use up the five answers and leave the
  // run at chapter 1's writer.
  for (int i = 0; i < 4; ++i) advance_ok();
  // Chapter 2 exists, but the run is at chapter 1, so this conflicts with the state; the next
  // request fails earlier, because its chapter is a string.
  EXPECT_EQ(post("set-override", {{"phase", "writer"}, {"chapter", 2}, {"content", "x"}}).status,
            409);
  EXPECT_EQ(post("set-override", {{"phase", "writer"}, {"chapter", "1"}, {"content", "x"}}).status,
            422);
  ASSERT_EQ(
      post("set-override", {{"phase", "writer"}, {"chapter", 1}, {"content", "  My own words."}})
          .status,
      200);
  EXPECT_FALSE(state()["pending_override"].contains("content")) << "the text is not echoed";
  json writer = advance_ok();
  // Counts "My own words." only: the heading is added afterwards and is not part of the count.
  EXPECT_EQ(writer["result"]["word_count"], 3);
  // The leading spaces are trimmed, the heading comes from the plan's title, and the file ends in
  // a newline.
  EXPECT_EQ(read_text(pipeline("prose/chapter_01_draft.md")), "# Lamp 1\n\nMy own words.\n");
}

TEST_F(PipelineTest, ReTargetingACompleteRunRedoesOneChapterAndSnapshotsWhatAssemblyReplaces) {
  ASSERT_EQ(start().status, 200);
  script_whole_run(3);
  run_to_end();
  ASSERT_EQ(state()["status"], "complete");
  const std::string first = read_text(root / "manuscript" / "01-lamp-1.md");
  const std::string second = read_text(root / "manuscript" / "02-lamp-2.md");
  // The author rewrites chapter 1 by hand; the pipeline must keep it.
  const std::string mine = "# Lamp 1\n\nThe author's own version.\n";
  write_text(root / "manuscript" / "01-lamp-1.md", mine);

  // Finalize is not a phase one can return to, and the book has no chapter 7; both are refused
  // before the run is changed.
  EXPECT_EQ(post("rerun-phase", {{"phase", "finalize"}}).status, 400);
  EXPECT_EQ(post("rerun-phase", {{"phase", "writer"}, {"chapter", 7}}).status, 400);
  auto rerun = post("rerun-phase", {{"phase", "writer"}, {"chapter", 2}});
  ASSERT_EQ(rerun.status, 200) << rerun.detail();
  // The marker stands for a complete book, so it has to go as soon as one chapter is reopened.
  EXPECT_FALSE(fs::exists(pipeline("COMPLETION_PASS")));
  json moved = state();
  EXPECT_EQ(moved["status"], "running");
  EXPECT_EQ(moved["current_phase"], "writer");
  // The position is zero-based, so chapter 2 has index 1.
  EXPECT_EQ(moved["current_unit_index"], 1);

  fake.reset();
  // 310 words make 31 sentences, one more than the first run wrote, so sentence 31 can only come
  // from the new text.
  script_writer(2, 310);
  script_critics();
  script_editorial();
  script_adversarial();
  const auto phases = run_to_end();
  // Chapter 3 passed in the first run, so after chapter 2's gate the run goes straight to
  // assembly.
  EXPECT_EQ(phases, (std::vector<std::string>{"writer", "critics", "editorial", "verify_unit",
                                              "assemble", "adversarial", "finalize"}));
  EXPECT_EQ(state()["status"], "complete");

  EXPECT_EQ(read_text(root / "manuscript" / "01-lamp-1.md"), mine) << "never overwritten";
  EXPECT_TRUE(
      contains(read_text(root / "manuscript" / "02-lamp-2.md"), "Sentence 31 of chapter 2"));
  const auto snapshots = folders_in(root / "pipeline" / "snapshots");
  ASSERT_EQ(snapshots.size(), 1u);
  const auto saved = files_under(snapshots[0]);
  // The snapshot holds chapter 2 as it was before this assembly, not the new text.
  EXPECT_EQ(saved.at("manuscript/02-lamp-2.md"), second);
  EXPECT_EQ(saved.count("manuscript/01-lamp-1.md"), 0u) << "the kept chapter was not replaced";
  // Chapter 3's prose was not redone, yet the snapshot's record names it as well.
  EXPECT_TRUE(contains(saved.at("snapshot.json"), "manuscript/03-lamp-3.md"));
  // Proves that the hand-written text differs from the assembled one; otherwise finding it
  // unchanged would show nothing.
  EXPECT_NE(first, mine);
  // The replaced chapter is in its version history too, like any save.
  auto history = service.get(
      "/api/documents/history",
      {{"folder_path", root.string()}, {"kind", "chapter"}, {"filename", "02-lamp-2.md"}});
  ASSERT_EQ(history.status, 200) << history.detail();
  // Just one version: the first assembly created the file and the second replaced it once.
  ASSERT_EQ(history.body.size(), 1u);
  auto kept = service.get("/api/documents/history-version",
                          {{"folder_path", root.string()},
                           {"kind", "chapter"},
                           {"filename", "02-lamp-2.md"},
                           {"id", history.body[0]["id"].get<std::string>()}});
  EXPECT_EQ(kept.body["content"], second);
}

TEST_F(PipelineTest, AssemblySaysWhichHandWrittenChaptersItKept) {
  // Takes the number of chapter 2 under another title, so assembly must match it by its leading
  // number and not by its full name.
  write_text(root / "manuscript" / "02-my-storm.md", "# My storm\n\nHand-written.\n");
  ASSERT_EQ(start().status, 200);
  script_whole_run(2);
  std::vector<json> replies;
  // Three opening phases, five for each of the two chapters and the assembly make 14, so the last
  // reply is the assembly's.
  for (int i = 0; i < 14; ++i) replies.push_back(advance_ok());
  const json& assemble = replies.back();
  ASSERT_EQ(assemble["phase"], "assemble");
  // Keeping the author's chapter is reported through the gate, under a verdict of its own, so the
  // author learns which chapter was left out.
  EXPECT_EQ(assemble["result"]["gate"]["verdict"], "AUTHOR_CHAPTERS_KEPT");
  EXPECT_TRUE(
      contains(assemble["result"]["gate"]["chapter_failures"][0], "manuscript/02-my-storm.md"));
  EXPECT_EQ(read_text(root / "manuscript" / "02-my-storm.md"), "# My storm\n\nHand-written.\n");
  EXPECT_TRUE(fs::exists(root / "manuscript" / "01-lamp-1.md"));
  // The pipeline's version must not appear beside the author's, or the book would have two
  // chapters numbered 2.
  EXPECT_FALSE(fs::exists(root / "manuscript" / "02-lamp-2.md"));
  EXPECT_FALSE(fs::exists(root / "pipeline" / "snapshots")) << "nothing was replaced";
}

TEST_F(PipelineTest, OnlyOneAdvanceRunsForAProjectAtATime) {
  ASSERT_EQ(start().status, 200);
  // A valid bible answer held back for 1.5 seconds, long enough for the requests below to arrive
  // while the phase is still running.
  FakeStep slow;
  slow.content = json({{"concept", "C"}, {"chapters", outline(1)}, {"format_rules", "F"}}).dump();
  slow.delay_ms = 1500;
  fake.script(slow);
  auto first = std::async(std::launch::async, [this] { return advance(); });
  // Waits up to 2.5 seconds for the model request, which shows that the first advance is really
  // under way before the second is sent.
  for (int i = 0; i < 500 && fake.received("chat").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(fake.received("chat").size(), 1u);

  Reply second = advance();
  EXPECT_EQ(second.status, 409);
  EXPECT_TRUE(contains(second.detail(), "already running"));
  // Each of these would change the run beneath the phase in flight, so they are refused like a
  // second advance.
  for (auto [operation, body] : std::vector<std::pair<std::string, json>>{
           {"reset-run", json::object()},
           {"rerun-phase", {{"phase", "bible"}}},
           {"set-override", {{"phase", "bible"}, {"content", "x"}}},
           {"start-run", {{"rerun_mode", "fresh"}}}})
    EXPECT_EQ(post(operation, body).status, 409) << operation;
  // The brief is the exception: it may change while a phase runs.
  EXPECT_EQ(post("update-instructions", {{"instructions", "Changed meanwhile."}}).status, 200);

  // Waits for the first advance to finish, so the state read below is the one it saved.
  Reply done = first.get();
  ASSERT_EQ(done.status, 200) << done.detail();
  EXPECT_EQ(fake.received("chat").size(), 1u);
  json after = state();
  EXPECT_EQ(after["current_phase"], "voice");
  // The phase began under the old brief, so its final save must not write that back over the new
  // one.
  EXPECT_EQ(after["instructions"], "Changed meanwhile.") << "the advance kept the new brief";
}

TEST_F(PipelineTest, AFailedModelCallLeavesTheRunAtItsPhaseWithTheReason) {
  ASSERT_EQ(start().status, 200);
  FakeStep down;
  down.status = 503;
  down.body = R"({"error": {"message": "overloaded"}})";
  fake.script(down);
  Reply failed = advance();
  EXPECT_GE(failed.status, 500);
  json after = state();
  EXPECT_EQ(after["current_phase"], "bible");
  // A failed model call is not a failed gate: the status stays running, and the same phase can
  // simply be tried again.
  EXPECT_EQ(after["status"], "running");
  EXPECT_EQ(after["last_error"], failed.detail());
  script_bible(1);
  json retried = advance_ok();
  EXPECT_EQ(retried["state"]["current_phase"], "voice");
  // A successful retry clears the stored reason, so no stale error stays in the state.
  EXPECT_FALSE(retried["state"].contains("last_error"));
}

TEST_F(PipelineTest, BadRequestsAreRefusedPlainly) {
  // Must come before anything that could create a run, since it checks an untouched project.
  EXPECT_EQ(advance().status, 409) << "no run yet";
  // The codes follow one pattern: 422 for a missing field or a wrong type, 400 for a value of the
  // right type that is not accepted, 404 for a project that is not there and 409 for a clash with
  // the run's state.
  EXPECT_EQ(service.post("/api/pipeline/advance-phase", json::object()).status, 422);
  EXPECT_EQ(
      service.post("/api/pipeline/advance-phase", {{"project_path", "/nowhere/at/all"}}).status,
      404);
  EXPECT_EQ(service.get("/api/pipeline/run-state").status, 422);
  EXPECT_EQ(start({{"rerun_mode", "sideways"}}).status, 400);
  EXPECT_EQ(start({{"instructions", json::array()}}).status, 422);
  EXPECT_EQ(post("rerun-phase", {{"phase", "writer"}}).status, 409) << "no active run";
  EXPECT_EQ(post("chat", {{"messages", "hello"}}).status, 422);
  EXPECT_EQ(post("chat", {{"messages", json::array()}}).status, 400);
  // The list is well formed, but holds no user message to answer.
  EXPECT_EQ(post("chat", {{"messages", {{{"role", "assistant"}, {"content", "Hi"}}}}}).status, 400);
  EXPECT_EQ(post("chat", {{"messages", {{{"role", "system"}, {"content", "Hi"}}}}}).status, 400);
  EXPECT_EQ(post("chat", {{"messages", {{{"role", "user"}, {"content", 3}}}}}).status, 422);
  // The message itself is acceptable here, so the negative chapter number is what causes the
  // refusal.
  EXPECT_EQ(
      post("chat", {{"messages", {{{"role", "user"}, {"content", "Hi"}}}}, {"context_chapter", -2}})
          .status,
      400);
  // Compares the whole object, so any field added to the idle state has to be added here too. It
  // also shows that none of the refused requests left a trace.
  EXPECT_EQ(state(), json({{"active", false},
                           {"run_id", ""},
                           {"status", ""},
                           {"mode", "fresh"},
                           {"project_name", ""},
                           {"current_phase", ""},
                           {"units", json::array()},
                           {"current_unit_index", 0},
                           {"instructions", ""},
                           {"passed_units", json::array()},
                           {"gate_failures", json::object()},
                           {"steps", 0},
                           {"started_at", ""},
                           {"updated_at", ""},
                           {"log", json::array()},
                           {"running_phase", nullptr}}));
  EXPECT_FALSE(fs::exists(root / "pipeline")) << "nothing was written";
}

}  // namespace
}  // namespace tessaly::testing
