// Drafting chapter and scene summaries through the fake provider, and the rules every AI call
// obeys.
#include "support/ai_fixture.hpp"

#include <fmt/core.h>

#include "ai/ai_service.hpp"
#include "summaries/drafting.hpp"
#include "summaries/storage.hpp"

namespace tessaly::testing {
namespace {

using DraftingApi = AiApiTest;

/// The text between `open` and `close` markers in a prompt, or nullopt.
std::optional<std::string> between(const std::string& text, const std::string& open,
                                   const std::string& close) {
  size_t start = text.find(open);
  if (start == std::string::npos) return std::nullopt;
  start += open.size();
  size_t end = text.find(close, start);
  if (end == std::string::npos) return std::nullopt;
  return text.substr(start, end - start);
}

TEST(SummaryPrompts, AreEmbeddedWithTheDomain) {
  EXPECT_NE(summaries::summary_prompt("chapter_system").find("## State changes"),
            std::string_view::npos);
  EXPECT_THROW(summaries::summary_prompt("no_such_prompt"), std::logic_error);
}

TEST_F(DraftingApi, ChapterSummaryIsDraftedFromTheChapterAndStored) {
  summaries::write_chapter_summary(root, "01-the-gate.md", "Mara arrives at the gate.\n");
  FakeStep step;
  step.content = "```markdown\n## Events\n1. Mara steals the map because the guard sleeps.\n```";
  step.prompt_tokens = 900;
  step.completion_tokens = 40;
  fake.script(step);

  auto reply = generate_chapter("02-the-map.md");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  const std::string brief = "## Events\n1. Mara steals the map because the guard sleeps.\n";
  EXPECT_EQ(reply.body["content"], brief);
  EXPECT_EQ(reply.body["usage"],
            json({{"prompt_tokens", 900}, {"completion_tokens", 40}, {"cost_usd", 0.0}}));
  EXPECT_EQ(summaries::read_chapter_summary(root, "02-the-map.md"), brief);

  auto sent = fake.received("chat");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body["model"], "writer");  // the project's default model, on its own provider
  const std::string system = message(sent[0], "system");
  for (const char* part :
       {"continuity brief", "## State changes", "Content mode: General.", "- Genre: Epic fantasy",
        "- Tone: Grim but hopeful", "- Title: The Ember Road"})
    EXPECT_TRUE(contains(system, part)) << part;
  const std::string user = message(sent[0], "user");
  EXPECT_TRUE(contains(user, "Mara steals the map from the archive because the guard sleeps."));
  EXPECT_TRUE(contains(user, "Previous chapter, \"The Gate\":\nMara arrives at the gate."));
  EXPECT_FALSE(contains(user, "Next chapter"));  // chapter 3 has no summary
}

TEST_F(DraftingApi, ALongChapterIsReadInBoundedPartsThatCoverItExactlyOnce) {
  constexpr size_t kBudget = 400;
  service.services().ai->options().reading_part_chars = kBudget;
  std::string chapter = "# The Long Night\n\n";
  for (int i = 1; i <= 30; ++i) {
    chapter += fmt::format(
        "Paragraph {:02}: the watch changes, the fire burns low and Mara counts the stars "
        "again.\n\n",
        i);
  }
  write_text(root / "manuscript" / "04-the-long-night.md", chapter);

  auto reply = generate_chapter("04-the-long-night.md");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(summaries::read_chapter_summary(root, "04-the-long-night.md"),
            reply.body["content"].get<std::string>());

  auto sent = fake.received("chat");
  std::string covered;
  size_t parts = 0;
  for (const auto& request : sent) {
    const std::string user = message(request, "user");
    EXPECT_LT(user.size(), kBudget + 2'000u) << "one request holds far more than its share";
    if (auto part = between(user, "<<<PART\n", "\nPART>>>")) {
      EXPECT_LE(part->size(), kBudget);
      covered += *part;
      ++parts;
    }
  }
  EXPECT_GT(parts, 5u);
  EXPECT_EQ(covered, chapter);  // every part of the chapter was sent, once, in order
  for (int i = 1; i <= 30; ++i) {
    const std::string marker = fmt::format("Paragraph {:02}:", i);
    EXPECT_EQ(covered.find(marker), covered.rfind(marker)) << marker;
  }
  const std::string last = message(sent.back(), "user");
  EXPECT_TRUE(contains(last, fmt::format("was read in {} consecutive parts", parts))) << last;
  EXPECT_TRUE(contains(last, "<<<NOTES"));
  EXPECT_GT(reply.body["usage"]["prompt_tokens"].get<long long>(), 0);
}

TEST_F(DraftingApi, SceneSummaryAnswersATitleAndABriefAndStoresNothing) {
  fake.reply(
      "Here it is:\n```json\n{\"title\": \"The Theft\", \"summary\": \"- Mara steals the "
      "map.\"}\n```");
  auto reply =
      generate_scene("Mara slips past the sleeping guard.", {{"scene_title", "  Archive  "}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["title"], "The Theft");
  EXPECT_EQ(reply.body["content"], "- Mara steals the map.\n");
  EXPECT_TRUE(reply.body["usage"].contains("cost_usd"));
  EXPECT_FALSE(fs::exists(root / "summaries" / "scenes"));

  const std::string user = message(fake.received("chat")[0], "user");
  EXPECT_TRUE(contains(user, "Mara slips past the sleeping guard."));
  EXPECT_TRUE(contains(user, "The author calls this scene \"Archive\""));
  EXPECT_TRUE(contains(user, "chapter \"The Map\""));
}

TEST_F(DraftingApi, AReplyWithoutJsonIsAskedForOnceMoreThenRefused) {
  fake.reply("The scene is about a theft.");
  fake.reply("{\"title\": \"Theft\", \"summary\": \"- A theft.\"}");
  auto repaired = generate_scene("Mara steals.");
  ASSERT_EQ(repaired.status, 200) << repaired.detail();
  EXPECT_EQ(repaired.body["title"], "Theft");
  auto sent = fake.received("chat");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(message(sent[1], "assistant"), "The scene is about a theft.");
  EXPECT_TRUE(contains(message(sent[1], "user", 1), "could not be read as JSON"));

  fake.reply("Still prose.");
  fake.reply("Prose again.");
  auto refused = generate_scene("Mara steals.");
  EXPECT_EQ(refused.status, 502);
  EXPECT_EQ(refused.detail(),
            "The model 'fakeco/writer' did not answer in the expected JSON form, even when asked "
            "again. Try again, "
            "or choose another model.");
  EXPECT_EQ(fake.received("chat").size(), 4u);
}

TEST_F(DraftingApi, TheChapterMustLieInTheProjectsManuscript) {
  write_text(root / "manuscript" / "sub" / "05-deep.md", "# Deep\n\ntext\n");
  struct Case {
    std::string chapter_path;
    int status;
  };
  const std::vector<Case> cases = {
      {(root / "notes" / "outline.md").string(), 400},
      {"/etc/passwd", 400},
      {(root / "manuscript" / ".." / "project.json").string(), 400},
      {(root / "manuscript" / "sub" / "05-deep.md").string(), 400},
      {"manuscript/02-the-map.md", 400},
      {(root / "manuscript" / "99-missing.md").string(), 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chapter_path);
    auto reply = service.post("/api/ai/generate-chapter-summary", {{"chapter_path", c.chapter_path},
                                                                   {"project_path", root.string()},
                                                                   {"content_mode", "general"}});
    EXPECT_EQ(reply.status, c.status) << reply.detail();
  }
  auto no_project = service.post("/api/ai/generate-chapter-summary",
                                 {{"chapter_path", chapter_path("02-the-map.md")},
                                  {"project_path", (service.home().path() / "nowhere").string()}});
  EXPECT_EQ(no_project.status, 404);
  EXPECT_EQ(
      service.post("/api/ai/generate-scene-summary", {{"project_path", root.string()}}).status,
      422);
  EXPECT_TRUE(fake.received().empty());
}

TEST_F(DraftingApi, TheAuthorsModelRulesApplyBeforeAnythingIsSent) {
  ASSERT_EQ(service.put("/api/settings", {{"model_blocklist", {"fakeco/writer"}}}).status, 200);
  auto blocked = generate_chapter("02-the-map.md");
  EXPECT_EQ(blocked.status, 400);
  EXPECT_TRUE(contains(blocked.detail(), "'fakeco/writer' is on your model blocklist"))
      << blocked.detail();

  ASSERT_EQ(service
                .put("/api/settings",
                     {{"model_blocklist", json::array()},
                      {"model_content_modes", {{"fakeco/editor", {"general", "mature"}}}}})
                .status,
            200);
  auto unlisted = generate_scene("text", {{"content_mode", "mature"}});
  EXPECT_EQ(unlisted.status, 400);
  EXPECT_TRUE(contains(unlisted.detail(), "may be used for general content only"))
      << unlisted.detail();
  EXPECT_EQ(generate_scene("text", {{"content_mode", "mature"}, {"model", "fakeco/editor"}}).status,
            200);

  write_project(json{{"title", "The Ember Road"}});
  auto no_model = generate_chapter("02-the-map.md");
  EXPECT_EQ(no_model.status, 400);
  EXPECT_TRUE(contains(no_model.detail(), "Pick a default model in Settings")) << no_model.detail();
  ASSERT_EQ(service.put("/api/settings", {{"default_model", "fakeco/editor"}}).status, 200);
  EXPECT_EQ(generate_chapter("02-the-map.md").status, 200);
  EXPECT_EQ(fake.received("chat").back().body["model"], "editor");
  EXPECT_EQ(fake.received("chat").size(), 2u);
}

TEST_F(DraftingApi, ProviderFailuresReachTheAuthorWithoutTheKeyAndStoreNothing) {
  use_providers(true);
  FakeStep limited;
  limited.status = 429;
  limited.headers = {{"Retry-After", "12"}};
  limited.body = R"({"error":{"message":"Rate limit for key )" + kOpenRouterKey + R"("}})";
  fake.script(limited);
  auto reply = generate_chapter("02-the-map.md", {{"model", "deepseek/deepseek-chat"}});
  EXPECT_EQ(reply.status, 503);
  EXPECT_TRUE(contains(reply.detail(),
                       "OpenRouter is limiting requests (HTTP 429). Try again in 12 seconds."))
      << reply.detail();
  EXPECT_FALSE(contains(reply.detail(), kOpenRouterKey));
  EXPECT_FALSE(summaries::read_chapter_summary(root, "02-the-map.md").has_value());
  EXPECT_EQ(fake.received("chat")[0].body["model"],
            "deepseek/deepseek-chat");  // the whole id via OpenRouter
}

TEST_F(DraftingApi, CostIsEstimatedFromOpenRouterPricesWhenKnown) {
  use_providers(true);
  FakeStep step;
  step.content = "## Events\n1. x";
  step.prompt_tokens = 1'000'000;
  step.completion_tokens = 500'000;
  fake.script(step);
  auto priced = generate_chapter("02-the-map.md", {{"model", "deepseek/deepseek-chat"}});
  ASSERT_EQ(priced.status, 200) << priced.detail();
  EXPECT_NEAR(priced.body["usage"]["cost_usd"].get<double>(), 0.14 + 0.14, 1e-9);

  auto unknown = generate_chapter("02-the-map.md", {{"model", "mystery/model"}});
  ASSERT_EQ(unknown.status, 200) << unknown.detail();
  EXPECT_TRUE(unknown.body["usage"]["cost_usd"].is_null());
}

TEST_F(DraftingApi, HiddenTraitsLeaveProfileChipsButManuscriptTextIsSentWhole) {
  auto& ai = *service.services().ai;
  ai::AiTarget target = ai.prepare({"test", root}, std::nullopt, "fakeco/writer", "general");
  const std::vector<ai::ContextChip> chips = {
      {"character", "Kael",
       "Profile: Kael (character)\n## Hidden and Foreshadowing Traits\n"
       "- Ember [hidden]: Is the prophesied Ember King.\n- Limp [present]: Favours his left "
       "leg.\n"},
      {"note", "Plans", "- Twist [hidden]: a note of the author's, sent as written\n"}};
  ai.send(target, {{"user", ai::render_context_chips(chips)}}, {});
  const std::string sent = fake.received("chat")[0].all_text();
  EXPECT_TRUE(contains(sent, "- Limp [present]: Favours his left leg."));
  EXPECT_FALSE(contains(sent, "Ember King"));
  EXPECT_TRUE(contains(sent, "- Twist [hidden]: a note of the author's, sent as written"));

  // Prose is never filtered: a chapter line that says "[hidden]" reaches the model.
  write_text(root / "manuscript" / "04-masks.md",
             "# Masks\n\n- Mara [hidden]: behind the curtain, she waits.\nThe guard passes.\n");
  ASSERT_EQ(generate_chapter("04-masks.md").status, 200);
  const std::string chapter = message(fake.received("chat").back(), "user");
  EXPECT_TRUE(
      contains(chapter, "- Mara [hidden]: behind the curtain, she waits.\nThe guard passes."));
}

TEST_F(DraftingApi, AHugeOneLineStoryContextIsSentWithoutTrouble) {
  const std::string huge(60'000, 'x');
  write_project(json{{"title", "The [hidden]: " + huge},
                     {"description", "- hidden [hidden]: " + huge},
                     {"genre", "hidden " + huge},
                     {"tone", huge + " [hidden]"},
                     {"default_model", "fakeco/writer"}});
  auto reply = generate_chapter("02-the-map.md");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  const std::string system = message(fake.received("chat")[0], "system");
  EXPECT_TRUE(contains(system, "- Premise: - hidden [hidden]: " + huge));
}

}  // namespace
}  // namespace tessaly::testing
