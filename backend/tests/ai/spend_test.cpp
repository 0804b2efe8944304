// The spend ledger and budgets: every provider call of every feature is one ledger line whose
// tokens are what the provider reported, and a reached budget asks before each paid call.
#include "support/ai_fixture.hpp"

#include <fmt/core.h>

#include "ai/estimate.hpp"
#include "ai/spend_ledger.hpp"
#include "core/atomic_file.hpp"

namespace tessaly::testing {
namespace {

using SpendApi = AiApiTest;

/// 1M prompt and 500k completion tokens: $0.28 at the catalogue's deepseek prices.
FakeStep priced_step(const std::string& content = "## Events\n1. x") {
  // At $0.14 per million prompt tokens and $0.28 per million completion tokens this is 0.14 + 0.14
  // = $0.28. One such call passes a $0.25 budget and two pass a $0.50 one. The default content is
  // not blank, because a blank reply would make the request fail.
  FakeStep step;
  step.content = content;
  step.prompt_tokens = 1'000'000;
  step.completion_tokens = 500'000;
  return step;
}

// Adds both directions of every line, in long long so that large token counts do not overflow.
long long sum_tokens(const std::vector<ai::SpendLine>& lines) {
  long long total = 0;
  for (const auto& line : lines) total += line.prompt_tokens + line.completion_tokens;
  return total;
}

TEST_F(SpendApi, EveryFeatureWritesOneLinePerProviderCallWithTheReportedTokens) {
  // feature is the name the ledger line must carry after posting body to path; reply is what the
  // fake answers.
  struct Case {
    const char* feature;
    const char* path;
    json body;
    std::string reply;
  };
  const json trait = {{"profile_name", "Mara"},       {"profile_type", "character"},
                      {"project_path", root.string()}, {"section_heading", "Personality Traits"},
                      {"trait", "Brave"},              {"description", "Walks into the fire."},
                      {"importance", "core"}};
  // Each reply has the form its endpoint expects: JSON for the scene summary and the advisor pass,
  // plain text for the rest. A malformed one could trigger a repair call, which would add a second
  // ledger line and spoil the count of one per request.
  const std::vector<Case> cases = {
      {"chapter_summary", "/api/ai/generate-chapter-summary",
       {{"chapter_path", chapter_path("02-the-map.md")}, {"project_path", root.string()}},
       "## Events\n1. Mara steals the map."},
      {"scene_summary", "/api/ai/generate-scene-summary",
       {{"chapter_path", chapter_path("02-the-map.md")},
        {"project_path", root.string()},
        {"scene_text", "Mara steals the map."}},
       R"({"title": "The theft", "summary": "Mara steals the map."})"},
      {"advisor_pass", "/api/ai/editor-pass",
       {{"category", "readability"},
        {"subcategories", {"grammar"}},
        {"chapter_text", "Mara steals the map.\n"},
        {"project_path", root.string()}},
       R"({"issues": []})"},
      {"advisor_revision", "/api/ai/revise-suggestion",
       {{"quote", "Mara steals the map."}, {"modifier", "rewrite"}, {"project_path", root.string()}},
       "Mara lifts the map."},
      {"profile_trim_trait", "/api/ai/trim-trait", trait, "Walks in."},
      {"companion", "/api/ai/editor-chat",
       {{"category", "chat"},
        {"text_content", ""},
        {"messages", json::array({{{"role", "user"}, {"content", "Is the theft clear?"}}})},
        {"project_path", root.string()},
        {"conversation_id", "conv-1"}},
       "Yes."},
  };
  long long reported = 0;
  // Goes up by one per case, from 100 to 105, so a line holding another call's figures would be
  // noticed. With 7 completion tokens each, the six cases add up to 615 + 42 = 657.
  long long prompt = 100;
  for (const auto& c : cases) {
    FakeStep step;
    step.content = c.reply;
    step.prompt_tokens = prompt;
    step.completion_tokens = 7;
    fake.script(step);
    auto reply = service.post(c.path, c.body);
    ASSERT_EQ(reply.status, 200) << c.feature << ": " << reply.detail();
    ASSERT_TRUE(reply.body.contains("usage")) << c.feature;
    EXPECT_EQ(reply.body["usage"]["prompt_tokens"], prompt) << c.feature;
    EXPECT_EQ(reply.body["usage"]["cost_usd"], 0.0) << c.feature;  // a provider on this machine
    reported += prompt + 7;
    // Read again after every call, so that the last line is the one this call wrote.
    const auto lines = ai::read_spend(root);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().feature, c.feature);
    EXPECT_EQ(lines.back().model, "fakeco/writer");
    EXPECT_EQ(lines.back().prompt_tokens, prompt) << c.feature;
    ++prompt;
  }
  const auto lines = ai::read_spend(root);
  // Equal counts mean no call went unrecorded and none was recorded twice.
  EXPECT_EQ(lines.size(), fake.received("chat").size());
  EXPECT_EQ(sum_tokens(lines), reported);

  // Help runs outside any book, on the global default model: its call goes into the ledger of
  // the data folder.
  use_providers(false, {{"default_model", "fakeco/writer"}});
  // This step is scripted after the provider settings are changed and answers the help request
  // below.
  FakeStep help;
  help.content = "Chapters live in manuscript/.";
  help.prompt_tokens = 50;
  help.completion_tokens = 5;
  fake.script(help);
  auto answer = service.post("/api/help/chat", {{"message", "Where are my chapters?"}});
  ASSERT_EQ(answer.status, 200) << answer.detail();
  EXPECT_EQ(answer.body["usage"]["prompt_tokens"], 50);
  const auto outside = ai::read_spend({});
  // Exactly one line: the six calls made for the book did not end up here as well.
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].feature, "help");
  // lines still holds the book's six entries read before the help call, so 6 + 1 must equal the
  // seven requests the fake saw.
  EXPECT_EQ(lines.size() + outside.size(), fake.received("chat").size());

  // The ledger holds figures only: nothing of the text sent or received.
  const std::string text = *core::read_file(ai::ledger_file(root));
  // These words occur in the requests and replies above but in no feature or model name, so a hit
  // would mean that text was stored.
  for (const char* sent : {"Mara", "theft", "map", "Walks"})
    EXPECT_EQ(text.find(sent), std::string::npos) << sent;
}

TEST_F(SpendApi, AJsonRepairRetryAndAnEmptyReplyAreBothPaidForAndCounted) {
  // Prose where JSON is expected makes the first answer unusable, so the service asks again and
  // the second step answers the retry. One request therefore costs two calls.
  FakeStep prose;
  prose.content = "The scene is a theft.";
  prose.prompt_tokens = 10;
  fake.script(prose);
  FakeStep json_reply;
  json_reply.content = R"({"title": "Theft", "summary": "Mara steals the map."})";
  json_reply.prompt_tokens = 20;
  fake.script(json_reply);
  ASSERT_EQ(generate_scene("Mara steals the map.").status, 200);
  FakeStep empty;
  // A single space counts as an empty reply: the request fails with 502, but the provider has
  // already charged for its tokens.
  empty.content = " ";
  empty.prompt_tokens = 30;
  fake.script(empty);
  EXPECT_EQ(generate_chapter("02-the-map.md").status, 502);
  const auto lines = ai::read_spend(root);
  // Two lines from the scene request and one from the failed chapter request.
  ASSERT_EQ(lines.size(), 3u);
  // 10 + 20 + 30, so neither the unusable reply nor the blank one is missing.
  EXPECT_EQ(lines[0].prompt_tokens + lines[1].prompt_tokens + lines[2].prompt_tokens, 60);
}

TEST_F(SpendApi, AReachedBookBudgetAsksBeforeEachPaidCallButNeverForALocalModel) {
  use_providers(true);
  // The limit is stored with the book and is lower than the price of a single priced_step.
  ASSERT_EQ(service.put("/api/projects/settings",
                        {{"root_path", root.string()}, {"ai_monthly_budget_usd", 0.25}})
                .status,
            200);
  const json priced = {{"model", "deepseek/deepseek-chat"}};
  // This call passes because nothing has been spent yet. The check looks at past spending, so the
  // call that crosses the limit still goes through.
  fake.script(priced_step());
  ASSERT_EQ(generate_chapter("02-the-map.md", priced).status, 200);  // $0.28 of $0.25

  // Taken before the refused request, to show afterwards that the fake received nothing more.
  const size_t calls = fake.received("chat").size();
  // No step is scripted for this one: it would stay queued and answer a later call instead.
  auto refused = generate_chapter("02-the-map.md", priced);
  EXPECT_EQ(refused.status, 402);
  EXPECT_NE(refused.detail().find("$0.25"), std::string::npos) << refused.detail();
  EXPECT_EQ(fake.received("chat").size(), calls);  // nothing was sent

  // The same request passes once confirm_spend is set, although the budget is still exceeded.
  fake.script(priced_step());
  EXPECT_EQ(generate_chapter("02-the-map.md", {{"model", "deepseek/deepseek-chat"},
                                               {"confirm_spend", true}})
                .status,
            200);
  // The same large token counts, but on a local model they add nothing to the cost.
  fake.script(priced_step());
  EXPECT_EQ(generate_chapter("02-the-map.md").status, 200);  // fakeco/writer runs locally

  auto spend = service.get("/api/ai/spend", {{"project_path", root.string()}});
  ASSERT_EQ(spend.status, 200) << spend.detail();
  // Two paid calls at $0.28; the local one adds zero.
  EXPECT_NEAR(spend.body["month"]["cost_usd"].get<double>(), 0.56, 1e-9);
  // The local call is counted too, while the refused request left no line.
  EXPECT_EQ(spend.body["month"]["calls"], 3);
  EXPECT_EQ(spend.body["by_feature"]["chapter_summary"]["calls"], 3);
  EXPECT_EQ(spend.body["by_model"]["deepseek/deepseek-chat"]["calls"], 2);
  EXPECT_EQ(spend.body["budget_usd"], 0.25);

  // Clearing the budget lets paid calls through again.
  ASSERT_EQ(service.put("/api/projects/settings",
                        {{"root_path", root.string()}, {"ai_monthly_budget_usd", nullptr}})
                .status,
            200);
  // Spending stands at $0.56 by now, so only the removed limit explains why this succeeds.
  fake.script(priced_step());
  EXPECT_EQ(generate_chapter("02-the-map.md", priced).status, 200);
}

TEST_F(SpendApi, TheGlobalBudgetCountsEveryRecentBook) {
  // This limit sits in the global settings; the book itself has none.
  use_providers(true, {{"ai_monthly_budget_usd", 0.5}});
  // The global total is summed over the recent books, so the book is opened before anything is
  // spent.
  ASSERT_EQ(service.post("/api/projects/open", {{"folder_path", root.string()}}).status, 200);
  const json priced = {{"model", "deepseek/deepseek-chat"}};
  // Both steps are queued up front and used in order by the two calls below.
  fake.script(priced_step());
  fake.script(priced_step());
  ASSERT_EQ(generate_chapter("02-the-map.md", priced).status, 200);
  // Allowed because $0.28 is still under $0.50; it is this call that takes the total past the
  // limit.
  ASSERT_EQ(generate_chapter("02-the-map.md", priced).status, 200);  // $0.56 of $0.50
  auto refused = generate_chapter("02-the-map.md", priced);
  EXPECT_EQ(refused.status, 402);
  // The message must send the user to Settings, where this limit is changed, rather than to the
  // book.
  EXPECT_NE(refused.detail().find("Settings"), std::string::npos) << refused.detail();

  auto total = service.get("/api/ai/spend-total");
  ASSERT_EQ(total.status, 200) << total.detail();
  EXPECT_NEAR(total.body["month"]["cost_usd"].get<double>(), 0.56, 1e-9);
  EXPECT_EQ(total.body["budget_usd"], 0.5);
  ASSERT_EQ(total.body["books"].size(), 1u);
  EXPECT_EQ(total.body["books"][0]["title"], "The Ember Road");

  // A negative amount and a number sent as a string are both turned down.
  EXPECT_EQ(service.put("/api/settings", {{"ai_monthly_budget_usd", -1}}).status, 422);
  EXPECT_EQ(service.put("/api/settings", {{"ai_monthly_budget_usd", "5"}}).status, 422);
}

TEST_F(SpendApi, AnEstimateCountsTheTextAndTheStatedRepliesAtTheModelsPrices) {
  use_providers(true);
  // Two identical calls, each with 4000 characters of prompt and a stated reply of 500 tokens.
  const json plan = json::array({{{"count", 2}, {"prompt_chars", 4000}, {"reply_tokens", 500}}});
  auto priced = service.post("/api/ai/estimate", {{"model", "deepseek/deepseek-chat"}, {"calls", plan}});
  ASSERT_EQ(priced.status, 200) << priced.detail();
  // Four characters count as one token, so 4000 become 1000. The fixed instruction allowance is
  // added to each call, not once for the whole plan.
  EXPECT_EQ(priced.body["prompt_tokens"], 2 * (1000 + ai::kInstructionTokens));
  EXPECT_EQ(priced.body["completion_tokens"], 1000);
  // Prices are per million tokens, hence the division by 1e6.
  EXPECT_NEAR(priced.body["cost_usd"].get<double>(),
              (2 * (1000 + ai::kInstructionTokens) * 0.14 + 1000 * 0.28) / 1e6, 1e-12);

  auto unknown = service.post("/api/ai/estimate", {{"model", "mystery/model"}, {"calls", plan}});
  ASSERT_EQ(unknown.status, 200) << unknown.detail();
  // An unknown price is null rather than 0, which would look the same as a free local model.
  EXPECT_TRUE(unknown.body["cost_usd"].is_null());
  auto local = service.post("/api/ai/estimate", {{"model", "fakeco/writer"}, {"calls", plan}});
  ASSERT_EQ(local.status, 200) << local.detail();  // a model on this machine costs nothing
  EXPECT_EQ(local.body["cost_usd"], 0.0);

  const json hostile = json::array({{{"count", -1}, {"prompt_chars", 1}, {"reply_tokens", 1}}});
  // A number of the right type but out of range gives 400, whereas calls that are not a list give
  // 422.
  EXPECT_EQ(service.post("/api/ai/estimate", {{"calls", hostile}}).status, 400);
  EXPECT_EQ(service.post("/api/ai/estimate", {{"calls", "x"}}).status, 422);
}

TEST_F(SpendApi, PricesTypedInAProvidersCardPriceItsModelsWhereTheCatalogueHasNone) {
  // Saves three provider cards in a fixed order, with OpenAI at index 1, which the error paths
  // below rely on. The openrouter flag decides whether catalogue prices can be had.
  auto providers = [&](bool openrouter, json prices) {
    json openai = {{"id", "openai"},
                   {"label", "OpenAI"},
                   {"base_url", "https://api.openai.com/v1"},
                   {"models", {"gpt-4o"}},
                   {"api_key", "sk-test-openai"}};
    json deepseek = {{"id", "deepseek"},
                     {"label", "DeepSeek"},
                     {"base_url", "https://api.deepseek.com/v1"},
                     {"models", {"deepseek-chat"}},
                     {"api_key", "sk-test-deepseek"}};
    // Null leaves model_prices out of the cards entirely, whereas an empty object is sent as it
    // is. The two mean different things to the service.
    if (!prices.is_null()) {
      openai["model_prices"] = prices;
      // Deliberately far from the catalogue's price, so the result shows which of the two was
      // used.
      deepseek["model_prices"] = {{"deepseek-chat", {{"input", 9}, {"output", 9}}}};
    }
    json list =
        json::array({{{"id", "openrouter"},
                      {"label", "OpenRouter"},
                      {"base_url", openrouter ? fake.base_url() : "https://openrouter.ai/api/v1"}},
                     openai,
                     deepseek});
    json patch = {{"providers", list}};
    // The key goes along only when the card points at the fake.
    if (openrouter) patch["openrouter_api_key"] = kOpenRouterKey;
    return service.put("/api/settings", patch);
  };
  const json plan = json::array({{{"count", 1}, {"prompt_chars", 4000}, {"reply_tokens", 1000}}});
  auto estimate = [&](const char* model) {
    return service.post("/api/ai/estimate", {{"model", model}, {"calls", plan}});
  };
  // 4000 characters at four per token, plus the instruction allowance for the single call.
  const double tokens_in = 1000 + ai::kInstructionTokens;

  // The catalogue is not available here, so the typed price is the only one for this model.
  ASSERT_EQ(providers(false, {{"gpt-4o", {{"input", 2.5}, {"output", 10}}}}).status, 200);
  auto typed = estimate("openai/gpt-4o");
  ASSERT_EQ(typed.status, 200) << typed.detail();
  EXPECT_NEAR(typed.body["cost_usd"].get<double>(), (tokens_in * 2.5 + 1000 * 10) / 1e6, 1e-12);
  auto settings = service.get("/api/settings");
  EXPECT_EQ(settings.body["providers"][1]["model_prices"],
            json({{"gpt-4o", {{"input", 2.5}, {"output", 10.0}}}}));

  // A card sent without its prices keeps them; one sent with none clears them.
  ASSERT_EQ(providers(false, nullptr).status, 200);
  // The price typed earlier still applies, because the update did not mention prices.
  EXPECT_TRUE(estimate("openai/gpt-4o").body["cost_usd"].is_number());
  ASSERT_EQ(providers(false, json::object()).status, 200);
  // With the typed price cleared and no catalogue, the cost is unknown again.
  EXPECT_TRUE(estimate("openai/gpt-4o").body["cost_usd"].is_null());

  // Where the catalogue knows the model, its price wins over a typed one.
  ASSERT_EQ(providers(true, json::object()).status, 200);
  auto catalogue = estimate("deepseek/deepseek-chat");
  ASSERT_EQ(catalogue.status, 200) << catalogue.detail();
  // The reply alone costs 1000 * 0.28 / 1e6 = $0.00028; at the typed price of 9 it would be
  // $0.009, far outside the tolerance.
  EXPECT_NEAR(catalogue.body["cost_usd"].get<double>(), (tokens_in * 0.14 + 1000 * 0.28) / 1e6,
              1e-12);

  // field is the path the error must name, so the user can find the wrong entry.
  struct Bad {
    json prices;
    const char* field;
  };
  // The path goes as deep as the mistake can be located: to one price when its value is wrong, to
  // the model when a price is missing, and to the whole map when its shape is wrong.
  const std::vector<Bad> bad = {
      {{{"gpt-4o", {{"input", -1}, {"output", 10}}}}, "providers[1].model_prices.gpt-4o.input"},
      {{{"gpt-4o", {{"input", 1}, {"output", "10"}}}}, "providers[1].model_prices.gpt-4o.output"},
      {{{"gpt-4o", {{"input", 1}}}}, "providers[1].model_prices.gpt-4o"},
      {{{"gpt-4o", 3}}, "providers[1].model_prices"},
      {json::array({1}), "providers[1].model_prices"},
  };
  for (const auto& c : bad) {
    auto refused = providers(false, c.prices);
    EXPECT_EQ(refused.status, 422) << c.prices;
    EXPECT_NE(refused.detail().find(c.field), std::string::npos) << refused.detail();
  }
  // The last accepted update stored an empty map, so an empty map here shows that none of the
  // refused updates was saved even in part.
  EXPECT_TRUE(service.get("/api/settings").body["providers"][1]["model_prices"].empty());
}

TEST(SpendLedger, SummariesSplitTheMonthFromTheLastThirtyDaysAndSkipDamagedLines) {
  using namespace std::chrono;
  // Early in the month, so that the last 30 days reach well back into February and the two periods
  // give different totals.
  const auto now = sys_days(2026y / March / 5) + hours(12);
  // Token counts and model are the same for every line; only the time, feature and cost matter
  // here.
  auto line = [](core::TimePoint when, const char* feature, std::optional<double> cost) {
    return ai::SpendLine{ai::ledger_time(when), feature, "m", 10, 2, cost};
  };
  const std::vector<ai::SpendLine> lines = {
      line(now - days(40), "old", 5.0),             // outside both
      line(now - days(10), "advisor_pass", 1.0),    // February: last 30 days only
      line(now - days(1), "advisor_pass", std::nullopt),
      line(now, "help", 0.5),
  };
  const ai::SpendSummary summary = ai::summarize_spend(lines, now);
  // The lines of 4 and 5 March; the one from 23 February belongs to the previous month.
  EXPECT_EQ(summary.month.calls, 2);
  EXPECT_DOUBLE_EQ(summary.month.cost_usd, 0.5);
  // A call without a known price still counts as a call and is reported separately, so the cost of
  // 0.5 is known to be incomplete.
  EXPECT_EQ(summary.month.unpriced_calls, 1);
  // The February line joins the two from March, while the one 40 days back stays out.
  EXPECT_EQ(summary.last_30_days.calls, 3);
  // Comes from the February line, so the split by feature covers the last 30 days rather than the
  // month. The unpriced call adds nothing.
  EXPECT_DOUBLE_EQ(summary.by_feature.at("advisor_pass").cost_usd, 1.0);
  EXPECT_FALSE(summary.by_feature.contains("old"));
}

TEST_F(SpendApi, TheLedgerKeepsItsNewestLinesAndDropsDamagedOnes) {
  // Two kinds of damage: a line that is not JSON, and valid JSON without the fields of a ledger
  // line.
  std::string text = "not json\n{\"time\": 3}\n";
  // Fills the ledger exactly to its limit with valid lines, numbered from f0 so the oldest can be
  // recognised.
  for (size_t i = 0; i < ai::kLedgerLines; ++i)
    text += fmt::format(
        R"({{"time":"2026-01-01T00:00:00Z","feature":"f{}","model":"m","prompt_tokens":1,)"
        R"("completion_tokens":1,"cost_usd":null}})"
        "\n",
        i);
  // Written straight to the file, because record_spend would not produce damaged lines.
  write_text(root / ".tessaly" / "ai-ledger.jsonl", text);
  // One valid line more than the ledger may hold, which forces the oldest out.
  ai::record_spend(root, {"2026-01-02T00:00:00Z", "newest", "m", 1, 1, 0.0});
  const auto lines = ai::read_spend(root);
  ASSERT_EQ(lines.size(), ai::kLedgerLines);
  // f0 made room for the new line, and neither damaged line is returned.
  EXPECT_EQ(lines.front().feature, "f1");
  EXPECT_EQ(lines.back().feature, "newest");
}

}  // namespace
}  // namespace tessaly::testing
