// Revising a suggested replacement with a modifier through the fake provider.
#include "support/ai_fixture.hpp"

namespace tessaly::testing {
namespace {

class ReviseApi : public AiApiTest {
 protected:
  // Builds a request that is valid as it stands, so each test states just the fields it changes.
  Reply revise(json extra = json::object()) {
    json body = {{"quote", "The guard slept."},
                 {"current_suggestion", "The guard dozed at his post."},
                 {"modifier", "add sensory detail"},
                 {"context_chips", json::array()},
                 {"content_mode", "general"},
                 {"project_path", root.string()}};
    // update() replaces whole top-level values and keeps a null as a null. Passing {"modifier",
    // nullptr} therefore sends the key with a null value and does not remove it.
    body.update(extra);
    return service.post("/api/ai/revise-suggestion", body);
  }
};

TEST_F(ReviseApi, SendsThePassageTheSuggestionAndTheModifiersInstruction) {
  fake.reply("```json\n{\"suggestion\": \"The guard dozed, his breath sour with ale.\"}\n```");
  // The chip mixes a core trait with a hidden one, so the checks below can show that filtering
  // works line by line and does not discard the whole chip.
  json chips = json::array({{{"type", "character"},
                             {"name", "Bram"},
                             {"content", "- Drinks [core]: Ale.\n- Spy [hidden]: Works for the duke.\n"}}});
  auto reply = revise({{"context_chips", chips}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["suggestion"], "The guard dozed, his breath sour with ale.");

  const auto sent = fake.received("chat");
  // This must be an ASSERT, because the lines after it index sent[0].
  ASSERT_EQ(sent.size(), 1u);
  // The request carries no model_id, so the model comes from the settings.
  EXPECT_EQ(sent[0].body["model"], "writer");
  // The title reaches the system text through project_path; the next test sends a null path and
  // expects no story context.
  EXPECT_TRUE(contains(message(sent[0], "system"), "- Title: The Ember Road"));
  const std::string user = message(sent[0], "user");
  EXPECT_TRUE(contains(user, "<<<ORIGINAL\nThe guard slept.\nORIGINAL>>>"));
  EXPECT_TRUE(contains(user, "<<<SUGGESTION\nThe guard dozed at his post.\nSUGGESTION>>>"));
  // The modifier's name is exchanged for a fuller instruction, and this phrase comes from that
  // instruction, not from the request.
  EXPECT_TRUE(contains(user, "sees, hears, smells, touches or tastes"));
  EXPECT_TRUE(contains(user, "- Drinks [core]: Ale."));
  EXPECT_FALSE(contains(user, "Works for the duke"));
}

TEST_F(ReviseApi, ReadsPlainRepliesAndStartsFromTheQuoteWithoutASuggestion) {
  struct Case {
    std::string name;
    std::string reply;
    std::string suggestion;
  };
  // Quotation marks and fences around the whole reply are peeled off. JSON that parses but has no
  // suggestion gives an empty string with status 200, so the raw JSON is not offered to the author
  // as prose.
  const std::vector<Case> cases = {
      {"plain text", "The guard snored.", "The guard snored."},
      {"wrapped in quotation marks", "\xE2\x80\x9CThe guard snored.\xE2\x80\x9D", "The guard snored."},
      {"fenced", "```\nThe guard snored.\n```", "The guard snored."},
      {"JSON without the passage", "{\"note\": \"none\"}", ""},
  };
  for (const auto& c : cases) {
    fake.reply(c.reply);
    auto reply = revise({{"current_suggestion", ""}, {"modifier", "rewrite"}, {"project_path", nullptr},
                          {"model_id", "fakeco/editor"}});
    ASSERT_EQ(reply.status, 200) << c.name << ": " << reply.detail();
    EXPECT_EQ(reply.body["suggestion"], c.suggestion) << c.name;
  }
  // Without a suggestion the quote is the starting point.
  const std::string user = message(fake.received("chat").at(0), "user");
  // Each round sends the same request and only the scripted reply differs, so looking at the first
  // one is enough.
  EXPECT_TRUE(contains(user, "<<<SUGGESTION\nThe guard slept.\nSUGGESTION>>>"));
  EXPECT_FALSE(contains(message(fake.received("chat").at(0), "system"), "Story context"));
}

// Marks are stripped from a reply only when the quote lacks them. In the plain cases the quote is
// The guard slept. and the outer marks go; here the quote itself starts and ends with a mark, so
// the reply keeps its own.
TEST_F(ReviseApi, KeepsQuotationMarksThatBelongToThePassage) {
  fake.reply("\"Not now,\" she hissed.\"");
  auto reply = revise({{"quote", "\"Not yet,\" she said.\""}, {"modifier", "rephrase"}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["suggestion"], "\"Not now,\" she hissed.\"");
}

TEST_F(ReviseApi, RefusesWhatItCannotRevise) {
  struct Case {
    std::string name;
    json change;
    int status;
    std::string detail;
  };
  // Each row changes one field of the valid request, so the refusal can be traced to that field. A
  // value that is readable but unusable gives 400, while a null modifier fails when the body is
  // read and gives 422 with the field's name.
  const std::vector<Case> cases = {
      {"the default needs no request", {{"modifier", "default"}}, 400, "restores the first suggestion"},
      {"unknown modifier", {{"modifier", "make it rhyme"}}, 400, "There is no revision called"},
      {"blank passage", {{"quote", "  "}}, 400, "There is no passage to revise."},
      {"overlong passage", {{"quote", std::string(50'000, 'a')}}, 400, "too long"},
      {"missing modifier", {{"modifier", nullptr}}, 422, "modifier"},
  };
  for (const auto& c : cases) {
    auto reply = revise(c.change);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.detail();
    EXPECT_TRUE(contains(reply.detail(), c.detail)) << c.name << ": " << reply.detail();
  }
  // Checked once after the loop, this covers all the rows: every refusal comes before the provider
  // is called, so a bad request costs the author nothing.
  EXPECT_TRUE(fake.received("chat").empty());
}

}  // namespace
}  // namespace tessaly::testing
