// The deterministic gates on scripted critic answers: the verify gate of a chapter and the
// finalize gate of the run.
#include "pipeline_fixture.hpp"

namespace tessaly::testing {
namespace {

// Drives a one-chapter run through its critics, editorial and verify phases on scripted answers,
// then checks the gate's verdict, the state the run moves to and the report on disk. The plan,
// draft, outline and run state are written straight to files, so no earlier phase has to run
// first. Answers are queued in the order the phases ask for them, so they are scripted before the
// advance that needs them. The sentence below equals the second line of prose(1, n), which lets a
// critic quote words that really stand in the draft.
const std::string kSecond = "Sentence 2 of chapter 1 keeps the harbour lamp burning.";

class GateTest : public PipelineTest {
 protected:
  /// A one-chapter run whose plan and draft exist, standing at the critics phase.
  void SetUp() override {
    // Has to come first: it sets root, which every pipeline() path below is built from, and points
    // the model settings at the fake provider.
    PipelineTest::SetUp();
    // The plan's 300 words are the base of the length check; the table's last case expects a
    // minimum of 210, which is 70 percent of it.
    write_text(pipeline("design/chapter_01_plan.json"),
               json({{"title", "Lamp 1"}, {"target_words", kTarget}}).dump());
    write_text(pipeline("prose/chapter_01_draft.md"), "# Lamp 1\n\n" + prose(1, kTarget));
    write_text(pipeline("bible/outline.json"), json({{"chapters", outline(1)}}).dump());
    // units lists chapter numbers and current_unit_index is a zero-based position in that list, so
    // index 0 means chapter 1.
    write_text(pipeline("run_state.json"), json({{"active", true},
                                                 {"run_id", "r"},
                                                 {"status", "running"},
                                                 {"current_phase", "critics"},
                                                 {"units", {1}},
                                                 {"current_unit_index", 0},
                                                 {"instructions", "Brief."}})
                                               .dump());
  }

  /// Critics, editorial and verify with these answers; returns the verify reply.
  json verify_with(std::vector<json> critics, const std::string& revised = "",
                   json resolutions = json::array()) {
    // Six answers are queued before the first advance: five for the critics, with PASS filling in
    // for those not given, then one for the editor. Verify gets none.
    script_critics(std::move(critics));
    script_editorial(revised, resolutions);
    advance_ok();
    advance_ok();
    return advance_ok();
  }
};

TEST_F(GateTest, TheVerifyGateDecidesFromTheCriticsTheEditorAndTheLength) {
  // Fifteen sentences of ten words: half the plan, and below the 210 words the gate needs.
  const std::string short_revision = prose(1, 150);
  std::string without_second = prose(1, kTarget);
  // Swaps ten words for four, leaving 294, so the length check still passes and the verdict
  // depends on the finding alone.
  without_second.replace(without_second.find(kSecond), kSecond.size(), "The lamp guttered twice.");
  struct Case {
    const char* name;
    // Given in running order, with the missing ones passing: one entry is the show critic's, and
    // the third of three is the palette critic's.
    std::vector<json> critics;
    // Empty when the editor changes nothing, so the gate then judges the draft's own text.
    std::string revised;
    // Names a finding by its critic and position: show-1 is the first finding of the show critic.
    json resolutions;
    std::string verdict;
    std::string reason;  // part of the failure, "" for a pass
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"every critic passes", {}, "", json::array(), "PASS", ""},
      {"a critic without a verdict", {critic("PASS"), critic("PASS"), critic("")}, "",
       json::array(), "FAIL", "the palette critic returned no usable verdict"},
      {"a critic with a verdict outside the scale", {critic("MAYBE")}, "", json::array(), "FAIL",
       "the show critic returned no usable verdict"},
      {"a blocking finding left in the text", {critic("REVISE", {{kSecond}})}, "", json::array(),
       "FAIL", "was not addressed"},
      {"claimed fixed but still there", {critic("REVISE", {{kSecond}})}, "",
       json::array({{{"finding", "show-1"}, {"action", "fixed"}}}), "FAIL", "was not addressed"},
      {"a blocking finding edited away", {critic("REVISE", {{kSecond}})}, without_second,
       json::array(), "PASS", ""},
      {"a blocking finding rejected with a reason", {critic("REVISE", {{kSecond}})}, "",
       json::array({{{"finding", "show-1"}, {"action", "rejected"}, {"note", "Deliberate."}}}),
       "PASS", ""},
      {"a minor finding needs nothing", {critic("REVISE", {{kSecond, "minor"}})}, "",
       json::array(), "PASS", ""},
      {"a blocking quote not in the draft cannot hold the gate",
       {critic("REVISE", {{"Words the chapter never had."}})}, "", json::array(), "PASS", ""},
      {"the edited chapter is far too short", {}, short_revision, json::array(), "FAIL",
       "150 words, short of the plan's 300 (at least 210 needed)"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before left the run at assemble or writer, so it is put back at critics. The index
    // is left out here, and the gate still judges chapter 1.
    write_text(pipeline("run_state.json"), json({{"active", true},
                                                 {"run_id", "r"},
                                                 {"status", "running"},
                                                 {"current_phase", "critics"},
                                                 {"units", {1}},
                                                 {"instructions", "Brief."}})
                                               .dump());
    json reply = verify_with(c.critics, c.revised, c.resolutions);
    const json& gate = reply["result"]["gate"];
    EXPECT_EQ(gate["verdict"], c.verdict);
    const json& after = reply["state"];
    if (c.verdict == "PASS") {
      EXPECT_TRUE(gate["chapter_failures"].empty()) << gate.dump(2);
      // The only chapter has passed, so no further chapter is planned and assembly comes next.
      EXPECT_EQ(after["current_phase"], "assemble");
      EXPECT_EQ(after["status"], "running");
    } else {
      ASSERT_FALSE(gate["chapter_failures"].empty());
      EXPECT_TRUE(contains(gate["chapter_failures"].dump(), c.reason)) << gate.dump(2);
      EXPECT_EQ(after["status"], "failed");
      EXPECT_EQ(after["current_phase"], "writer") << "the chapter goes back to its writer";
      EXPECT_TRUE(contains(after["last_error"], "Chapter 1 did not pass its verify gate"));
      EXPECT_TRUE(contains(after["last_error"], c.reason));
    }
    // The report is written for passes as well as failures, and each case must replace the one
    // before it.
    EXPECT_EQ(json::parse(read_text(pipeline("reviews/chapter_01/verify.json")))["verdict"],
              c.verdict);
  }
}

TEST_F(GateTest, AFailedGateSendsItsReasonsToTheWritersRevision) {
  json failed = verify_with({critic("REVISE", {{kSecond}})});
  ASSERT_EQ(failed["state"]["status"], "failed");
  // One answer is enough, because the failed gate has already moved the run back to the writer.
  script_writer(1);
  advance_ok();
  // The fake's log still holds the critics' and editor's requests, so the writer's is the last
  // one.
  const std::string revision = user_of(fake.received("chat").back());
  EXPECT_TRUE(contains(revision, "This is a revision."));
  EXPECT_TRUE(contains(revision, "[show-1, blocking] “" + kSecond + "”"));
  EXPECT_TRUE(contains(revision, "[verify gate] Chapter 1:"));
  // A failed status does not block the next advance; running the writer sets it back to running.
  EXPECT_EQ(state()["status"], "running");
}

TEST_F(GateTest, FinalizeNamesWhatIsMissingAndSendsTheRunBackThere) {
  verify_with({});
  // Assembly asks no model, so this answer waits in the queue until the adversarial phase takes
  // it.
  script_adversarial();
  advance_ok();  // assemble
  advance_ok();  // adversarial
  fs::remove(pipeline("voice/voice_spec.md"));
  json finalize = advance_ok();
  const json& result = finalize["result"];
  EXPECT_EQ(result["finalize_result"]["finalize_verdict"], "INCOMPLETE");
  EXPECT_TRUE(contains(result["finalize_result"]["chapter_failures"].dump(),
                       "pipeline/voice/voice_spec.md is missing."));
  EXPECT_EQ(result["manifest"]["chapters_detected"], 1);
  EXPECT_EQ(finalize["state"]["status"], "failed");
  // Of the bible's files the fixture wrote only outline.json, so the bible comes out as the
  // earliest incomplete phase, ahead of the voice whose spec is named above.
  EXPECT_EQ(finalize["state"]["current_phase"], "bible") << "the first missing piece's phase";
  EXPECT_FALSE(fs::exists(pipeline("COMPLETION_PASS")));
  const json manifest = json::parse(read_text(pipeline("manifest/completion_manifest.json")));
  EXPECT_EQ(manifest["verdict"], "INCOMPLETE");
  // The reply and the stored manifest must agree, since a caller may read either.
  EXPECT_EQ(manifest["total_items"], result["manifest"]["total_items"]);
}

}  // namespace
}  // namespace tessaly::testing
