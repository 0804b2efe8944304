// What a run must not do with the author's money or text: feed a re-targeted phase its old
// material, pay twice for replies already received, loop on a gate, finish past a broken book,
// lose a brief, and what it tells the author in its step log.
#include <future>
#include <thread>

#include "pipeline/run_machine.hpp"
#include "pipeline/run_store.hpp"
#include "pipeline_fixture.hpp"

namespace tessaly::testing {
namespace {

using pipeline::RunGuard;

// Helpers for driving a run step by step. Model answers are scripted ahead and each call takes the
// next one, so a test must queue them in the order the phases will ask.
class RunFaultTest : public PipelineTest {
 protected:
  /// Advances until the run is at `phase` (its answers must be scripted).
  void go_to(const std::string& phase) {
    // Sixty steps is only a ceiling against an endless loop. A step that is refused or fails ends
    // the loop early, and the check below then shows the phase where the run got stuck. That
    // ASSERT leaves go_to alone, so the calling test carries on after a mismatch.
    for (int i = 0; i < 60 && state()["current_phase"] != phase; ++i)
      if (advance().status != 200) break;
    ASSERT_EQ(state()["current_phase"], phase);
  }

  /// A failing reply for the next chat call.
  void script_failure() {
    // The failure takes its place in the queue like a reply: scripted after three answers, it hits
    // the fourth call.
    FakeStep down;
    down.status = 503;
    down.body = R"({"error": {"message": "overloaded"}})";
    fake.script(down);
  }
};

TEST_F(RunFaultTest, ReTargetingABookPhaseStartsTheChaptersFreshAndArchivesTheirWork) {
  for (const std::string phase : {"bible", "voice", "editorial_lock"}) {
    SCOPED_TRACE(phase);
    fake.reset();
    // From the second pass on, the project still holds the previous pass's finished run, so the
    // start asks for a fresh one.
    ASSERT_EQ(start({{"rerun_mode", "fresh"}}).status, 200);
    script_whole_run(1);
    run_to_end();
    ASSERT_EQ(state()["status"], "complete");

    auto rerun = post("rerun-phase", {{"phase", phase}});
    ASSERT_EQ(rerun.status, 200) << rerun.detail();
    const fs::path archive = root / rerun.body["archive"].get<std::string>();
    // The old files must be in the archive and gone from the live folders. Checking only one side
    // would let a lost or a merely copied chapter pass.
    EXPECT_TRUE(fs::exists(archive / "prose" / "chapter_01.md"));
    EXPECT_TRUE(fs::exists(archive / "design" / "chapter_01_plan.json"));
    EXPECT_FALSE(fs::exists(pipeline("prose/chapter_01.md")));
    EXPECT_FALSE(fs::exists(pipeline("reviews/chapter_01")));

    fake.reset();
    // Only the phases from the target onwards run again: "bible" needs all three book phases
    // scripted, "voice" skips the bible, and "editorial_lock" needs the lock alone.
    if (phase == "bible") script_bible(1);
    if (phase != "editorial_lock") script_voice();
    script_lock(1);
    script_architect(1);
    script_writer(1);
    // Stopping at the critics means the writer has just run, so the last two chat calls are the
    // architect's and the writer's, whichever phase was re-targeted.
    go_to("critics");
    const auto calls = fake.received("chat");
    ASSERT_GE(calls.size(), 3u);
    const std::string architect = user_of(calls[calls.size() - 2]);
    const std::string writer = user_of(calls.back());
    EXPECT_FALSE(contains(architect, "previous plan")) << architect;
    EXPECT_FALSE(contains(architect, "FEEDBACK"));
    EXPECT_FALSE(contains(writer, "This is a revision.")) << writer;
  }
}

TEST_F(RunFaultTest, AFinalizeGateCountsTheAssembledChaptersNotTheirHeadings) {
  ASSERT_EQ(start().status, 200);
  script_bible(2);
  script_voice();
  script_lock(2);
  // Each chapter is two halves of 150 words, with two extra lines between them that start with
  // "#". Over two chapters that makes four false headings, which a count of headings would add to
  // the real two.
  for (int unit = 1; unit <= 2; ++unit) {
    script_architect(unit);
    // A scene break drawn as "# # #" and a heading inside the chapter.
    fake.reply(prose(unit, 150) + "\n# # #\n\n~~~\n\n# A heading of its own\n\n" +
               prose(unit, 150));
    script_critics();
    script_editorial();
  }
  script_adversarial();
  const auto phases = run_to_end();
  EXPECT_EQ(phases.back(), "finalize");
  json done = state();
  EXPECT_EQ(done["status"], "complete") << done.dump(2);
  const json manifest = json::parse(read_text(pipeline("manifest/completion_manifest.json")));
  EXPECT_EQ(manifest["chapters_detected"], 2);
  // A finalize gate that failed and sent the run back would lead through assembly again, so a
  // single pass shows it succeeded at the first try.
  EXPECT_EQ(std::count(phases.begin(), phases.end(), "assemble"), 1) << "no second assembly";
}

TEST_F(RunFaultTest, AChapterThatKeepsFailingItsGateStopsTheRunForTheAuthor) {
  ASSERT_EQ(start().status, 200);
  script_bible(1);
  script_voice();
  script_lock(1);
  script_architect(1);
  go_to("writer");
  // A failed gate returns the run to the same chapter's writer, not to its architect. That is why
  // the plan is scripted once, before the loop, while the later replies are scripted on each
  // attempt.
  for (int attempt = 1; attempt <= pipeline::kMaxGateFailures; ++attempt) {
    SCOPED_TRACE(attempt);
    script_writer(1, 100);  // far short of the plan's 300 words
    script_critics();
    script_editorial();
    // Stops just before the gate, so that the gate's own step is advanced separately and its
    // verdict can be read from the reply.
    go_to("verify_unit");
    json verify = advance_ok();
    EXPECT_EQ(verify["result"]["gate"]["verdict"], "FAIL");
  }
  json halted = state();
  EXPECT_EQ(halted["status"], "failed");
  // A failed status alone does not block the next advance; the halt is what makes it answer 409.
  ASSERT_TRUE(halted.contains("halted"));
  EXPECT_TRUE(contains(halted["last_error"], "3 times")) << halted["last_error"];
  const size_t calls = fake.received("chat").size();
  Reply refused = advance();
  EXPECT_EQ(refused.status, 409);
  EXPECT_TRUE(contains(refused.detail(), "short of the plan"));
  EXPECT_EQ(fake.received("chat").size(), calls) << "nothing more was paid for";

  // The author's own chapter lets the run go on.
  ASSERT_EQ(post("set-override", {{"phase", "writer"}, {"content", prose(1, kTarget)}}).status,
            200);
  // No writer reply is scripted here: the phase takes the author's text in place of a model call.
  EXPECT_EQ(advance_ok()["phase"], "writer");
}

TEST_F(RunFaultTest, ABrokenBookStopsBeforeCompletionUntilTheAuthorGoesOn) {
  ASSERT_EQ(start().status, 200);
  script_bible(1);
  script_voice();
  script_lock(1);
  script_chapter(1);
  reply({{"verdict", "broken"},
         {"summary", "The ending contradicts chapter one."},
         {"findings",
          {{{"quote", "Sentence 1 of chapter 1"}, {"issue", "Contradiction"}, {"chapter", 1}}}}});
  // The run ends at this step because its verdict sets the status to failed, although the current
  // phase has already moved on to finalize.
  const auto phases = run_to_end();
  ASSERT_EQ(phases.back(), "adversarial");
  json stopped = state();
  EXPECT_EQ(stopped["status"], "failed");
  EXPECT_EQ(stopped["current_phase"], "finalize");
  EXPECT_TRUE(contains(stopped["last_error"], "BROKEN"));
  EXPECT_FALSE(fs::exists(pipeline("COMPLETION_PASS")));
  const json& entry = stopped["log"].back();
  EXPECT_EQ(entry["phase"], "adversarial");
  EXPECT_EQ(entry["verdict"], "BROKEN");

  // Advancing again is the author's consent. The verdict no longer blocks the finish, but it stays
  // visible as a warning on the finalize step.
  json finalize = advance_ok();
  EXPECT_EQ(finalize["state"]["status"], "complete") << "the author chose to finish it";
  EXPECT_TRUE(contains(state()["log"].back()["warnings"].dump(), "BROKEN"));
}

TEST_F(RunFaultTest, AMultiCallPhaseResumesFromTheFirstReplyItDoesNotHave) {
  ASSERT_EQ(start().status, 200);
  script_bible(1);
  advance_ok();
  // The voice phase: its first call is paid for, its second fails.
  fake.reset();
  reply({{"candidates", {{{"name", "Salt"}, {"sample", "The lamp turned."}}}}});
  script_failure();
  EXPECT_GE(advance().status, 500);
  ASSERT_EQ(fake.received("chat").size(), 2u);
  // Only the second answer is scripted for the retry. The call count was not reset, so the two
  // earlier calls plus this one make 3; asking for the candidates again would make 4.
  reply({{"review", "Salt."}, {"chosen", "Salt"}, {"voice_spec", "Spare."}});
  advance_ok();
  EXPECT_EQ(fake.received("chat").size(), 3u) << "the candidates were not asked for again";
  EXPECT_FALSE(fs::exists(pipeline("partial/replies.json"))) << "forgotten once the step is done";

  // The critics: three answers arrive, the fourth call fails.
  script_lock(1);
  script_architect(1);
  script_writer(1);
  go_to("critics");
  fake.reset();
  // The chapter has five critics. Three answers are kept when the fourth call fails, so the retry
  // needs two more, and the result must still list all five.
  for (int i = 0; i < 3; ++i) reply(critic("PASS"));
  script_failure();
  EXPECT_GE(advance().status, 500);
  ASSERT_EQ(fake.received("chat").size(), 4u);
  json failed = state();
  EXPECT_EQ(failed["current_phase"], "critics");
  // The three answered calls were paid for even though the step failed, so their tokens must
  // appear in its log entry.
  EXPECT_GT(failed["log"].back()["usage"]["prompt_tokens"], 0) << "what the failed step cost";
  fake.reset();
  reply(critic("PASS"));
  reply(critic("PASS"));
  json critics = advance_ok();
  EXPECT_EQ(fake.received("chat").size(), 2u) << "only the two missing critics were asked";
  EXPECT_EQ(critics["result"]["critics"].size(), 5u);
}

TEST_F(RunFaultTest, ALongChapterIsWrittenInBoundedParts) {
  ASSERT_EQ(start().status, 200);
  script_bible(1);
  script_voice();
  script_lock(1);
  script_architect(1, 6000);
  go_to("writer");
  fake.reset();
  // Each part names a different chapter number (10, 20, 30) so that its text can be recognised
  // later, both in the next prompt and in the joined draft.
  for (int part = 1; part <= 3; ++part) fake.reply(prose(part * 10, 40));
  // One advance makes all three calls: the 6000 planned words are split into three parts, and the
  // phase ends only when the last has arrived.
  json writer = advance_ok();
  const auto calls = fake.received("chat");
  ASSERT_EQ(calls.size(), 3u);
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(contains(user_of(calls[i]), fmt::format("part {} of 3", i + 1)));
    ASSERT_TRUE(calls[i].body.contains("max_tokens"));
    EXPECT_LE(calls[i].body["max_tokens"].get<int>(), 6000);
  }
  // The second prompt must carry the end of the first part, which the model needs to write on from
  // there.
  EXPECT_TRUE(contains(user_of(calls[1]), "Sentence 4 of chapter 10")) << "continues the text";
  const std::string draft = read_text(pipeline("prose/chapter_01_draft.md"));
  EXPECT_TRUE(contains(draft, "chapter 10") && contains(draft, "chapter 30"));
  // The count covers the joined draft: 3 parts of 40 words.
  EXPECT_EQ(writer["result"]["word_count"], 120);
}

TEST_F(RunFaultTest, ABriefUpdateWaitsForNoStartButMayJoinAnAdvance) {
  ASSERT_EQ(start({{"instructions", "First."}}).status, 200);
  {
    // A guard without a phase name holds the run exclusively, so the brief is refused rather than
    // accepted and then overwritten. It is released at the end of the block.
    RunGuard starting(root);  // a start, reset or re-target under way
    Reply refused = post("update-instructions", {{"instructions", "Lost?"}});
    EXPECT_EQ(refused.status, 409);
  }
  {
    // A guard that names its phase lets the brief through and is also where the reported running
    // phase comes from, which is why that is null again after the block.
    RunGuard advancing(root, "bible");
    EXPECT_EQ(post("update-instructions", {{"instructions", "Second."}}).status, 200);
    EXPECT_EQ(state()["running_phase"], "bible") << "the screen sees the phase running";
  }
  EXPECT_EQ(state()["instructions"], "Second.");
  EXPECT_EQ(state()["running_phase"], nullptr);
}

TEST_F(RunFaultTest, TheAuthorCancelsARunningPhaseAndTheRunResumesFromIt) {
  ASSERT_EQ(start().status, 200);
  EXPECT_EQ(post("cancel-phase", json::object()).status, 409) << "nothing is running";
  FakeStep slow;
  slow.content = "never delivered";
  // The delay is twice the ten seconds waited below, so a future that is ready in time proves the
  // call was interrupted and did not simply finish.
  slow.delay_ms = 20'000;
  fake.script(slow);
  // The advance blocks until its model call ends, so it needs a thread of its own. The future's
  // destructor waits for that thread, even if a check below ends the test early.
  auto pending = std::async(std::launch::async, [this] { return advance(); });
  // Polls for up to about five seconds, because a cancel sent before the phase is marked as
  // running would be refused.
  for (int i = 0; i < 1000 && state()["running_phase"] != "bible"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(state()["running_phase"], "bible");
  EXPECT_EQ(post("advance-phase", {{"instructions", ""}}).status, 409);

  Reply cancel = post("cancel-phase", json::object());
  ASSERT_EQ(cancel.status, 200) << cancel.detail();
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the model call stopped";
  Reply cancelled = pending.get();
  EXPECT_EQ(cancelled.status, 409);
  EXPECT_TRUE(contains(cancelled.detail(), "cancelled"));
  json after = state();
  EXPECT_EQ(after["current_phase"], "bible");
  EXPECT_EQ(after["running_phase"], nullptr);
  EXPECT_EQ(after["log"].back()["outcome"], "cancelled");
  // A cancelled phase leaves no output behind, so the next advance runs it from the start.
  EXPECT_FALSE(fs::exists(pipeline("bible")));

  fake.reset();
  script_bible(1);
  EXPECT_EQ(advance_ok()["phase"], "bible");
}

TEST_F(RunFaultTest, TheStepLogSaysWhatEachStepDidAndCost) {
  // A chapter written by hand before the run, which assembly must keep and mention in its
  // warnings.
  write_text(root / "manuscript" / "01-mine.md", "# Mine\n\nHand-written.\n");
  ASSERT_EQ(start().status, 200);
  script_whole_run(1);
  run_to_end();
  const json log = state()["log"];
  // One chapter takes eleven steps: bible, voice, lock, architect, writer, critics, editorial,
  // verify, assemble, adversarial, finalize. The fixed indexes below follow that order, so verify
  // is 7 and finalize 10.
  ASSERT_EQ(log.size(), 11u);
  for (const auto& entry : log) {
    SCOPED_TRACE(entry.dump());
    for (const char* key : {"phase", "verdict", "warnings", "seconds", "usage"})
      EXPECT_TRUE(entry.contains(key)) << key;
    EXPECT_GE(entry["seconds"].get<double>(), 0.0);
  }
  EXPECT_EQ(log[0]["phase"], "bible");
  EXPECT_GT(log[0]["usage"]["prompt_tokens"], 0);
  EXPECT_GT(log[0]["usage"]["completion_tokens"], 0);
  EXPECT_EQ(log[7]["phase"], "verify_unit");
  EXPECT_EQ(log[7]["verdict"], "PASS");
  EXPECT_EQ(log[7]["usage"]["prompt_tokens"], 0) << "a gate calls no model";
  EXPECT_EQ(log[8]["phase"], "assemble");
  EXPECT_TRUE(contains(log[8]["warnings"].dump(), "manuscript/01-mine.md")) << "kept chapters";
  EXPECT_EQ(log[10]["verdict"], "PASS");
}

}  // namespace
}  // namespace tessaly::testing
