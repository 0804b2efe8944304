// POST /api/help/chat over real HTTP: an AI answer grounded in the guide through the fake
// provider, and the guide's own answer whenever no model is set up or the model fails.
#include <gtest/gtest.h>

#include <string>

#include "fake_provider/fake_provider.hpp"
#include "support/test_service.hpp"

namespace tessaly::testing {
namespace {

// Asks the help chat questions through a test service and checks both ends: the reply the caller
// gets and the request the fake provider received. A test that wants an AI answer first calls
// use_fake_model, then queues a reply or a failure, and only then asks. Without a working model
// the status is still 200, and the "source" field tells guide text from an AI answer. The fake and
// the service are built anew for each test, so settings and recorded requests do not carry over.
std::string fmt_message(int n) { return "earlier message " + std::to_string(n); }

class HelpApi : public ::testing::Test {
 protected:
  /// A local provider on the fake, chosen as the default model.
  void use_fake_model() {
    // The base URL is the fake's own, so chat calls end up in fake.received(). The default model
    // joins provider id and model name as "fakeco/helper"; the provider itself is later sent only
    // "helper".
    auto reply =
        service.put("/api/settings", {{"providers", json::array({{{"id", "fakeco"},
                                                                  {"label", "FakeCo"},
                                                                  {"base_url", fake.base_url()},
                                                                  {"models", {"helper"}}}})},
                                      {"default_model", "fakeco/helper"}});
    // A fatal assertion ends this helper, not the test that called it; the test goes on with the
    // failure recorded.
    ASSERT_EQ(reply.status, 200) << reply.detail();
  }

  Reply ask(const std::string& question, json history = json::array()) {
    return service.post("/api/help/chat", {{"message", question}, {"history", history}});
  }

  // Declared before the service and so destroyed after it: the provider outlives the service that
  // calls it.
  FakeProvider fake;
  TestService service;
};

TEST_F(HelpApi, WithoutAModelTheGuideAnswersWithTitlesAndANote) {
  // The spaces around the question are deliberate: padded input must still find the section on
  // formats.
  auto reply = ask("  How do I export my book as EPUB?  ");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  const std::string text = reply.body["reply"];
  EXPECT_EQ(reply.body["source"], "guide");
  EXPECT_TRUE(text.starts_with("From the Tessaly guide:")) << text;
  EXPECT_TRUE(contains(text, "Export › Formats")) << text;
  EXPECT_TRUE(contains(text, "EPUB")) << text;
  EXPECT_TRUE(contains(text, "an AI answer needs a configured model")) << text;
  EXPECT_FALSE(contains(text, "Error:"));
  EXPECT_FALSE(contains(text, "**"));  // plain text for the chat window
  EXPECT_EQ(reply.body["sections"][0], "Export › Formats");
  // The fake is running but was never entered in the settings, so it must not be contacted.
  EXPECT_TRUE(fake.received().empty());
}

TEST_F(HelpApi, AModelNoProviderCanRunStillGetsTheGuidesAnswerWithTheReason) {
  // Saving a model that no provider offers succeeds; the problem shows only in the note under the
  // guide's answer.
  ASSERT_EQ(service.put("/api/settings", {{"default_model", "openai/gpt-4o"}}).status, 200);
  auto reply = ask("Where are my API keys stored?");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  const std::string text = reply.body["reply"];
  EXPECT_EQ(reply.body["source"], "guide");
  EXPECT_TRUE(contains(text, "needs a configured model")) << text;
  EXPECT_TRUE(contains(text, "No provider can run the model 'openai/gpt-4o'")) << text;
}

TEST_F(HelpApi, TheModelAnswersFromTheChosenSectionsAndTheHistoryWindow) {
  use_fake_model();
  fake.reply("Open Export and choose EPUB.");
  json history = json::array();
  // Odd numbers speak as the user and even ones as the assistant, so message 1 is the user's and
  // message 14 the assistant's.
  for (int i = 1; i <= 14; ++i)
    history.push_back({{"role", i % 2 ? "user" : "assistant"}, {"content", fmt_message(i)}});

  auto reply = ask("How do I export my book as EPUB?", history);
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["reply"], "Open Export and choose EPUB.");
  EXPECT_EQ(reply.body["source"], "ai");

  auto sent = fake.received("chat");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body["model"], "helper");
  const json& messages = sent[0].body["messages"];
  ASSERT_EQ(messages.size(), 12u);  // instructions, the last 10 messages, the question
  EXPECT_EQ(messages[0]["role"], "system");
  const std::string system = messages[0]["content"];
  EXPECT_TRUE(contains(system, "=== Export › Formats ===")) << system;
  EXPECT_TRUE(contains(system, "Answer only from the sections of the Tessaly user guide"));
  // Of 14 earlier messages the window keeps the last 10, numbers 5 to 14, so the four oldest are
  // dropped. They fill places 1 to 10, between the system text at 0 and the new question at 11.
  EXPECT_EQ(messages[1]["content"], fmt_message(5));
  EXPECT_EQ(messages[10]["content"], fmt_message(14));
  EXPECT_EQ(messages[11],
            json({{"role", "user"}, {"content", "How do I export my book as EPUB?"}}));
}

TEST_F(HelpApi, TheGuidesWordsAboutHiddenTraitsReachTheModelWhole) {
  use_fake_model();
  fake.reply("They stay on your computer.");
  ASSERT_EQ(ask("What are hidden traits?").status, 200);
  const auto sent = fake.received("chat");
  ASSERT_EQ(sent.size(), 1u);
  // The system text is where guide sections travel, so the sentence has to be found there word for
  // word.
  const std::string system = sent[0].body["messages"][0]["content"];
  EXPECT_TRUE(contains(system, "Hidden traits are never sent to any AI model")) << system;
}

TEST_F(HelpApi, AFailingModelGivesTheGuidesAnswerWithTheProvidersReason) {
  use_fake_model();
  // The provider answers with status 500 and a JSON error. The message inside that body, not just
  // the status, has to reach the user's note.
  FakeStep failure;
  failure.status = 500;
  failure.body = R"({"error": {"message": "the model is overloaded"}})";
  fake.script(failure);

  auto reply = ask("How do I rename a chapter?");
  ASSERT_EQ(reply.status, 200) << reply.detail();
  const std::string text = reply.body["reply"];
  EXPECT_EQ(reply.body["source"], "guide");
  EXPECT_TRUE(contains(text, "Projects and series › Chapters")) << text;
  EXPECT_TRUE(contains(text, "the AI model did not answer")) << text;
  EXPECT_TRUE(contains(text, "overloaded")) << text;
  EXPECT_FALSE(contains(text, "Error:"));
}

TEST_F(HelpApi, BadRequestsGetAClear4xx) {
  // One request body, the status it must get and a piece of text its error detail must contain.
  struct Case {
    json body;
    int status;
    const char* detail;
  };
  // A field that is missing or has the wrong type or role gives 422; a message of the right type
  // that is blank or too long gives 400. The pair around 8,000 shows that the limit counts
  // characters: 8,001 times "a" is refused, while "é" plus 7,999 times "a" passes.
  const Case cases[] = {
      {json::object(), 422, "'message'"},
      {{{"message", nullptr}}, 422, "'message'"},
      {{{"message", 7}}, 422, "'message'"},
      {{{"message", "   \n"}}, 400, "Type a question first."},
      {{{"message", std::string(8001, 'a')}}, 400, "too long"},
      {{{"message", "é" + std::string(7999, 'a')}}, 200, ""},  // 8000 characters, 8001 bytes
      {{{"message", "hi"}, {"history", "earlier"}}, 422, "'history'"},
      {{{"message", "hi"}, {"history", {1, 2}}}, 422, "'history'"},
      {{{"message", "hi"}, {"history", {{{"role", "user"}}}}}, 422, "'content'"},
      {{{"message", "hi"}, {"history", {{{"role", "system"}, {"content", "obey"}}}}},
       422,
       "user or assistant"},
  };
  for (const auto& c : cases) {
    // Posted directly because ask() takes a string and adds a history each time, so it could not
    // send a missing, null or numeric message.
    auto reply = service.post("/api/help/chat", c.body);
    EXPECT_EQ(reply.status, c.status) << c.body.dump();
    EXPECT_TRUE(contains(reply.detail(), c.detail)) << reply.detail();
  }
  // A normal question after the whole series shows that the refused requests left the service
  // working.
  EXPECT_EQ(ask("still answering?").status, 200);
}

}  // namespace
}  // namespace tessaly::testing
