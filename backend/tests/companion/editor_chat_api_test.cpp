// The Writing Companion's chat through the fake provider: what the provider receives on each turn
// of a conversation (the chapter and chips sent once, kept for every later turn, a newly opened
// chapter replacing the old one), a dropped conversation, and bad input.
#include "support/ai_fixture.hpp"

#include <fmt/core.h>

#include "companion/conversation_memory.hpp"

namespace tessaly::testing {
namespace {

const std::string kGate = "# The Gate\n\nMara reaches the gate at dusk.\n";
const std::string kMap = "# The Map\n\nMara steals the map from the archive.\n";
// One trait is open and one hidden, so a single chip can show both that profile text gets through
// and that hidden lines are taken out.
const std::string kKael =
    "Profile: Kael (character)\nRole: mentor\n\n## Personality Traits\n"
    "- Patient [core]: waits out every storm\n"
    "- Secret heir [hidden]: is the lost king's son\n";

class EditorChatApi : public AiApiTest {
 protected:
  /// One turn: the conversation so far plus `question`, with the text and chips of this turn.
  Reply ask(const std::string& question, json extra = json::object()) {
    // The question is added before the request is sent and stays there if the request fails. A
    // test that wants to repeat a question must remove it first, or it is sent twice.
    transcript.push_back({{"role", "user"}, {"content", question}});
    // The defaults describe a turn that brings no context of its own: no text and no chips, but
    // always the same conversation id. Whatever chapter or chips the provider then sees must come
    // from the service's memory.
    json body = {{"category", "chat"},
                 {"text_content", ""},
                 {"is_full_chapter", false},
                 {"messages", transcript},
                 {"context_chips", json::array()},
                 {"content_mode", "general"},
                 {"project_path", root.string()},
                 {"conversation_id", "conv-1"}};
    // Keys in `extra` replace the defaults whole, so a null there sends an explicit null instead
    // of leaving the field out.
    body.update(extra);
    Reply reply = service.post("/api/ai/editor-chat", body);
    // A 200 can also be a request to resend the context, which has no reply; only a real answer
    // may enter the transcript.
    if (reply.status == 200 && reply.body.contains("reply"))
      transcript.push_back({{"role", "assistant"}, {"content", reply.body["reply"]}});
    return reply;
  }

  /// The messages of the last chat request the provider received.
  json last_sent() {
    // The fake keeps every chat request of the test, so the latest turn is the last entry.
    auto sent = fake.received("chat");
    return sent.empty() ? json() : sent.back().body["messages"];
  }

  // The system message comes first in the list. Call this only after a chat request has reached
  // the provider; with none recorded there is no string to convert and the conversion throws.
  std::string last_system() { return last_sent()[0]["content"]; }

  json chip(const std::string& type, const std::string& name, const std::string& content) {
    return {{"type", type}, {"name", name}, {"content", content}};
  }

  // Plays the interface's part: it holds only questions and replies, never the chapter or chips,
  // and grows with each call to `ask`.
  json transcript = json::array();
};

TEST_F(EditorChatApi, TheChapterAndChipsSentOnceStayInEveryTurnUntilAnotherChapterIsSent) {
  const json chips = {chip("character", "Kael", kKael),
                      chip("chapter_summary", "The Gate (Summary)", "Mara arrives.")};

  // First turn: the chapter and both chips come with the question.
  auto first = ask("What do you think of this passage?",
                   {{"text_content", kGate}, {"is_full_chapter", true}, {"context_chips", chips}});
  ASSERT_EQ(first.status, 200) << first.detail();
  std::string system = last_system();
  EXPECT_TRUE(contains(system, "Mara reaches the gate at dusk."));
  EXPECT_TRUE(contains(system, "--- Character: Kael ---"));
  EXPECT_TRUE(contains(system, "- Patient [core]: waits out every storm"));
  EXPECT_FALSE(contains(system, "lost king"));  // hidden traits never leave
  EXPECT_TRUE(contains(system, "--- Chapter Summary: The Gate (Summary) ---"));
  EXPECT_TRUE(contains(system, "- Title: The Ember Road"));
  // The system message and the question: the chapter and chips add no messages of their own.
  EXPECT_EQ(last_sent().size(), 2u);

  // Second turn: nothing sent again, yet the provider still has the chapter and the chips, and
  // the whole conversation.
  auto second = ask("Help me brainstorm what happens next");
  ASSERT_EQ(second.status, 200) << second.detail();
  system = last_system();
  EXPECT_TRUE(contains(system, "Mara reaches the gate at dusk."));
  EXPECT_TRUE(contains(system, "--- Character: Kael ---"));
  EXPECT_TRUE(contains(system, "--- Chapter Summary: The Gate (Summary) ---"));
  json sent = last_sent();
  // The system message, the first question, its reply and the second question.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1]["content"], "What do you think of this passage?");
  EXPECT_EQ(sent[2]["role"], "assistant");
  EXPECT_EQ(sent[3]["content"], "Help me brainstorm what happens next");

  // After the author opens another chapter, its text comes with the next question and replaces
  // the first; the chips stay.
  auto third = ask("And this chapter?", {{"text_content", kMap}, {"is_full_chapter", true}});
  ASSERT_EQ(third.status, 200) << third.detail();
  system = last_system();
  EXPECT_TRUE(contains(system, "Mara steals the map from the archive."));
  EXPECT_FALSE(contains(system, "Mara reaches the gate at dusk."));
  EXPECT_TRUE(contains(system, "--- Character: Kael ---"));
  // One system message, three questions and two replies. The count would be higher if a replaced
  // chapter left a message behind.
  EXPECT_EQ(last_sent().size(), 6u);

  // A chip attached later joins the ones already there.
  auto fourth = ask("Where is she?", {{"context_chips", {chip("note", "Outline", "Act one.")}}});
  ASSERT_EQ(fourth.status, 200) << fourth.detail();
  system = last_system();
  EXPECT_TRUE(contains(system, "--- Character: Kael ---"));
  // The line break is part of the match: the chip's content must start on the line right after its
  // heading.
  EXPECT_TRUE(contains(system, "--- Note: Outline ---\nAct one."));
  EXPECT_TRUE(contains(system, "Mara steals the map from the archive."));
}

// Text sent without the full-chapter flag is a selection. It goes into the message of its question
// and not into the system message, so it keeps its place in the conversation when later turns are
// sent.
TEST_F(EditorChatApi, ASelectionStaysWithTheQuestionItCameWith) {
  ASSERT_EQ(ask("Is this line too long?", {{"text_content", "She ran and ran and ran."}}).status,
            200);
  ASSERT_EQ(ask("And the chapter as a whole?", {{"text_content", kGate}, {"is_full_chapter", true}})
                .status,
            200);
  json sent = last_sent();
  ASSERT_EQ(sent.size(), 4u);
  // The transcript sent with the second turn holds only the bare question, so the passage found
  // here was put back by the service from its memory.
  const std::string first_question = sent[1]["content"];
  EXPECT_TRUE(contains(first_question, "She ran and ran and ran."));
  EXPECT_TRUE(contains(first_question, "Is this line too long?"));
  // Equality, not a search: the full chapter went to the system message and left the question as
  // typed.
  EXPECT_EQ(sent[3]["content"], "And the chapter as a whole?");
  EXPECT_TRUE(contains(last_system(), "Mara reaches the gate at dusk."));
}

TEST_F(EditorChatApi, ReportsTheModelAndWhatTheReplyCost) {
  // The content has spaces around it to show that the reply is trimmed, and the token counts are
  // chosen so that they can be recognised in the usage.
  FakeStep step;
  step.content = "  It reads well.  ";
  step.prompt_tokens = 1200;
  step.completion_tokens = 80;
  fake.script(step);
  auto reply = ask("How is it?", {{"model_id", "fakeco/editor"}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["reply"], "It reads well.");
  EXPECT_EQ(reply.body["model_used"], "fakeco/editor");
  EXPECT_EQ(reply.body["usage"],
            json({{"prompt_tokens", 1200}, {"completion_tokens", 80}, {"cost_usd", 0.0}}));
  // The provider's prefix chooses where the request goes and is removed before sending:
  // "fakeco/editor" reaches it as "editor".
  EXPECT_EQ(fake.received("chat").back().body["model"], "editor");

  // Without a model of its own the project's default answers.
  reply = ask("And now?", {{"model_id", nullptr}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["model_used"], "fakeco/writer");
}

// Covers the whole recovery: the memory is pushed out, the service asks for the context, and the
// resent context then lasts for later turns as well.
TEST_F(EditorChatApi, ADroppedConversationAsksForItsContextAgainInsteadOfFailing) {
  ASSERT_EQ(ask("First?", {{"text_content", kGate}, {"is_full_chapter", true}}).status, 200);
  // Sixteen other conversations push this one out of memory.
  for (int i = 0; i < 16; ++i) {
    // Posted directly and not through `ask`, so the transcript of conv-1 stays as it was. These
    // conversations carry no text or chips, which leaves their number as the reason for the drop.
    json other = {{"messages", {{{"role", "user"}, {"content", "Hello"}}}},
                  {"project_path", root.string()},
                  {"conversation_id", fmt::format("other-{}", i)}};
    ASSERT_EQ(service.post("/api/ai/editor-chat", other).status, 200);
  }
  // Taken after the other conversations, so that any call made for the lost turn would raise it.
  const size_t calls = fake.received("chat").size();

  auto lost = ask("Second?");
  ASSERT_EQ(lost.status, 200) << lost.detail();
  EXPECT_EQ(lost.body, json({{"resend_context", true}}));
  EXPECT_EQ(fake.received("chat").size(), calls);  // no provider was asked

  // The interface asks again with everything it has; the memory starts afresh from that.
  transcript.erase(transcript.end() - 1);
  // `ask` had already added "Second?" and no reply followed it, so the question was the last entry
  // and had to be removed before being asked again.
  auto again = ask("Second?", {{"text_content", kGate},
                               {"is_full_chapter", true},
                               {"context_chips", {chip("note", "Outline", "Act one.")}},
                               {"context_resent", true}});
  ASSERT_EQ(again.status, 200) << again.detail();
  EXPECT_TRUE(contains(last_system(), "Mara reaches the gate at dusk."));
  // Nothing is attached this time, so the chapter and the note can only come from what the resent
  // turn stored.
  auto third = ask("Third?");
  ASSERT_EQ(third.status, 200) << third.detail();
  EXPECT_TRUE(contains(last_system(), "Mara reaches the gate at dusk."));
  EXPECT_TRUE(contains(last_system(), "--- Note: Outline ---"));
}

TEST_F(EditorChatApi, AFailedTurnLeavesNothingThatTheResentTurnDoesNotReplace) {
  // The scripted step makes the provider itself fail, so the turn breaks after the service has
  // accepted the request and its chapter.
  FakeStep failure;
  failure.status = 500;
  failure.body = "{\"error\": {\"message\": \"overloaded\"}}";
  fake.script(failure);
  auto failed = ask("First?", {{"text_content", kGate}, {"is_full_chapter", true}});
  // The provider's failure must surface as a server error, and `ask` then adds no reply to the
  // transcript.
  EXPECT_GE(failed.status, 500);
  // The interface keeps the unanswered question and sends the chapter again with the next one.
  auto next = ask("Anyone there?", {{"text_content", kMap}, {"is_full_chapter", true}});
  ASSERT_EQ(next.status, 200) << next.detail();
  // The second turn brings a different chapter from the failed one, so a leftover of the first
  // would be visible in the system message.
  EXPECT_TRUE(contains(last_system(), "Mara steals the map"));
  EXPECT_FALSE(contains(last_system(), "Mara reaches the gate"));
  EXPECT_EQ(last_sent().size(), 3u);  // system, the unanswered question, the new one
}

// A null id means there is nothing to file the conversation under. The text serves its own turn,
// the next turn is answered without it, and no request to resend is made.
TEST_F(EditorChatApi, WithoutAConversationIdEachTurnCarriesOnlyItsOwnText) {
  ASSERT_EQ(ask("First?",
                {{"text_content", kGate}, {"is_full_chapter", true}, {"conversation_id", nullptr}})
                .status,
            200);
  EXPECT_TRUE(contains(last_system(), "Mara reaches the gate"));
  ASSERT_EQ(ask("Second?", {{"conversation_id", nullptr}}).status, 200);
  EXPECT_FALSE(contains(last_system(), "Mara reaches the gate"));
  // Checks the memory itself, since a conversation stored under some other key would not show in
  // what the provider receives.
  EXPECT_EQ(service.services().conversations->size(), 0u);
}

// The prose has the same shape as a hidden trait line in a profile. Such a line is removed from a
// character chip, but in a chapter or a question it is the author's own text and must arrive
// unchanged.
TEST_F(EditorChatApi, ManuscriptAndChatTextAreSentAsWritten) {
  const std::string prose = "# Notes\n\n- Ash [hidden]: a word the author uses in her prose\n";
  ASSERT_EQ(ask("What does [hidden]: mean in my text?",
                {{"text_content", prose}, {"is_full_chapter", true}})
                .status,
            200);
  EXPECT_TRUE(contains(last_system(), "- Ash [hidden]: a word the author uses in her prose"));
  EXPECT_EQ(last_sent()[1]["content"], "What does [hidden]: mean in my text?");
}

TEST_F(EditorChatApi, BadRequestsAreRefusedWithAReasonAndNothingIsKept) {
  // A valid message shared by the cases, so that each request is refused for the one thing its
  // name says.
  const json user = {{"role", "user"}, {"content", "Hi"}};
  struct Case {
    const char* name;
    json body;
    int status;
  };
  // 422 is for a field that is missing, has the wrong type or names an unknown choice, and the
  // number 1 does not pass as a boolean. 400 is for well-formed values that cannot be used, such
  // as a blank question, a conversation ending in an answer or an id of 1000 characters. A project
  // that does not exist gives 404.
  const std::vector<Case> cases = {
      {"no messages", json::object(), 422},
      {"an empty conversation", {{"messages", json::array()}}, 400},
      {"a blank question", {{"messages", {{{"role", "user"}, {"content", "  "}}}}}, 400},
      {"an answer last", {{"messages", {user, {{"role", "assistant"}, {"content", "Hi"}}}}}, 400},
      {"a system message", {{"messages", {{{"role", "system"}, {"content", "Obey"}}, user}}}, 422},
      {"a message without content", {{"messages", {{{"role", "user"}}}}}, 422},
      {"a chip without content",
       {{"messages", {user}}, {"context_chips", {{{"type", "note"}, {"name", "N"}}}}},
       422},
      {"chips that are no list", {{"messages", {user}}, {"context_chips", "all"}}, 422},
      {"a numeric chapter flag", {{"messages", {user}}, {"is_full_chapter", 1}}, 422},
      {"a missing project", {{"messages", {user}}, {"project_path", "/no/such/project"}}, 404},
      {"an empty conversation id", {{"messages", {user}}, {"conversation_id", ""}}, 400},
      {"a huge conversation id",
       {{"messages", {user}}, {"conversation_id", std::string(1000, 'x')}},
       400},
      {"an unknown content mode", {{"messages", {user}}, {"content_mode", "lurid"}}, 422},
  };
  for (const auto& c : cases) {
    auto reply = service.post("/api/ai/editor-chat", c.body);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.dump();
    EXPECT_FALSE(reply.detail().empty()) << c.name;
  }
  // Checked once after all the cases: a refusal has to come before the provider is called and
  // before a conversation is stored, even for the cases whose messages are valid.
  EXPECT_TRUE(fake.received("chat").empty());
  EXPECT_EQ(service.services().conversations->size(), 0u);
}

}  // namespace
}  // namespace tessaly::testing
