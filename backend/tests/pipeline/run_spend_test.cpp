// What a pipeline run costs: the estimate shown before it (sized from the outline, priced per
// phase, close to what the run then costs) and the budget that stops it.
#include "pipeline_fixture.hpp"

#include "ai/spend_ledger.hpp"
#include "pipeline/run_estimate.hpp"

namespace tessaly::testing {
namespace {

class RunSpendTest : public PipelineTest {
 protected:
  /// Every phase on a priced model, reached through OpenRouter on the fake.
  void use_priced_models() {
    json providers = json::array(
        {{{"id", "openrouter"}, {"label", "OpenRouter"}, {"base_url", fake.base_url()}}});
    auto reply = service.put("/api/settings", {{"providers", providers},
                                               {"openrouter_api_key", "sk-or-v1-test-key"},
                                               {"writer_model", "deepseek/deepseek-chat"},
                                               {"critic_model", "deepseek/deepseek-chat"}});
    ASSERT_EQ(reply.status, 200) << reply.detail();
  }

  json estimate() {
    auto reply = service.get("/api/pipeline/estimate", {{"project_path", root.string()}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body;
  }

  static std::vector<std::string> phases_of(const json& estimate) {
    std::vector<std::string> keys;
    for (const auto& phase : estimate["phases"]) keys.push_back(phase["phase"]);
    return keys;
  }
};

TEST_F(RunSpendTest, AScriptedRunCostsWithinTwiceItsEstimate) {
  use_priced_models();
  ASSERT_EQ(start({{"instructions", "Write a quiet book about a lighthouse keeper."}}).status, 200);
  // Replies of the length real models give: critics who explain themselves, and an editor who
  // hands back the chapter revised.
  script_bible(3);
  script_voice();
  script_lock(3);
  std::string reading;
  for (int i = 0; i < 12; ++i) reading += "The lamp scenes hold the keeper's routine steady. ";
  for (int unit = 1; unit <= 3; ++unit) {
    script_architect(unit);
    script_writer(unit);
    for (int i = 0; i < 5; ++i)
      reply({{"verdict", "PASS"}, {"summary", reading}, {"findings", json::array()}});
    script_editorial(prose(unit, kTarget));
  }
  script_adversarial();
  advance_ok();  // the bible writes the outline the rest of the estimate is sized from

  const json before = estimate();
  EXPECT_EQ(before["from_outline"], true);
  EXPECT_EQ(before["chapters"], 3);
  EXPECT_EQ(before["words"], 3 * kTarget);
  EXPECT_EQ(phases_of(before),
            (std::vector<std::string>{"voice", "editorial_lock", "architect", "writer", "critics",
                                      "editorial", "adversarial"}));
  EXPECT_EQ(before["phases"][0]["model"], "deepseek/deepseek-chat");
  EXPECT_EQ(before["phases"][4]["calls"], 3 * 5) << "five critics a chapter";
  const double estimated = before["total"]["cost_usd"].get<double>();

  const size_t paid_before = ai::read_spend(root).size();
  run_to_end();
  ASSERT_EQ(state()["status"], "complete");
  const auto lines = ai::read_spend(root);
  double spent = 0;
  for (size_t i = paid_before; i < lines.size(); ++i) spent += lines[i].cost_usd.value();
  EXPECT_EQ(lines.size() - paid_before, before["total"]["calls"].get<size_t>());
  EXPECT_GT(estimated, spent / 2) << "estimated " << estimated << ", spent " << spent;
  EXPECT_LT(estimated, spent * 2) << "estimated " << estimated << ", spent " << spent;
}

TEST_F(RunSpendTest, WithoutAnOutlineTheBookIsAssumedAndSaidSo) {
  use_priced_models();
  const json fresh = estimate();
  EXPECT_EQ(fresh["from_outline"], false);
  EXPECT_EQ(fresh["chapters"], pipeline::kAssumedChapters);
  EXPECT_TRUE(contains(fresh["assumption"].get<std::string>(), "12 chapters of 2500 words"))
      << fresh["assumption"];
  EXPECT_EQ(phases_of(fresh).front(), "bible");
  EXPECT_TRUE(fresh["total"]["cost_usd"].is_number());
}

TEST_F(RunSpendTest, APhaseOnAModelWithoutAPriceMakesTheTotalUnknown) {
  ASSERT_EQ(service.put("/api/settings", {{"critic_model", "openrouter/mystery-model"}}).status,
            200);
  const json run = estimate();
  json::array_t phases = run["phases"];
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases.front()["cost_usd"], 0.0) << "the writer model runs on this machine";
  bool unknown = false;
  for (const auto& phase : phases) unknown = unknown || phase["cost_usd"].is_null();
  EXPECT_TRUE(unknown);
  EXPECT_TRUE(run["total"]["cost_usd"].is_null());

  EXPECT_EQ(service.get("/api/pipeline/estimate", {{"project_path", "/nowhere"}}).status, 404);
}

TEST_F(RunSpendTest, ABudgetReachedMidRunStopsTheRunAtThatPhaseUntilTheAuthorSaysYes) {
  use_priced_models();
  ASSERT_EQ(service
                .put("/api/projects/settings",
                     {{"root_path", root.string()}, {"ai_monthly_budget_usd", 0.1}})
                .status,
            200);
  ASSERT_EQ(start().status, 200);
  script_bible(2);
  advance_ok();

  // The voice phase's first call costs $0.14 of the $0.10 budget; the budget is checked before
  // each call, so its second call is where the run stops. Auto-run advances without the
  // author's yes, as here.
  FakeStep candidates;
  candidates.content =
      json(
          {{"candidates", {{{"name", "Salt"}, {"description", "Spare"}, {"sample", "The lamp."}}}}})
          .dump();
  candidates.prompt_tokens = 1'000'000;
  candidates.completion_tokens = 1;
  fake.script(candidates);
  auto stopped = advance();
  EXPECT_EQ(stopped.status, 402);
  EXPECT_TRUE(contains(stopped.detail(), "budget of $0.10")) << stopped.detail();
  EXPECT_EQ(fake.received("chat").size(), 2u) << "nothing is sent past the budget";
  json halted = state();
  EXPECT_EQ(halted["status"], "running");
  EXPECT_EQ(halted["current_phase"], "voice");
  EXPECT_TRUE(contains(halted["last_error"].get<std::string>(), "budget")) << halted["last_error"];

  // The author's yes resumes the phase from the reply already paid for.
  fake.reply(json({{"review", "Salt."}, {"chosen", "Salt"}, {"voice_spec", "Spare."}}).dump());
  auto resumed = service.post(
      "/api/pipeline/advance-phase",
      {{"project_path", root.string()}, {"instructions", ""}, {"confirm_spend", true}});
  ASSERT_EQ(resumed.status, 200) << resumed.detail();
  EXPECT_EQ(resumed.body["phase"], "voice");
  EXPECT_EQ(fake.received("chat").size(), 3u);
  EXPECT_EQ(state()["current_phase"], "editorial_lock");
}

}  // namespace
}  // namespace tessaly::testing
