// The profile builder chat through the fake provider: what each mode sends, that hidden traits
// leave the profile text (never the author's own messages), what "Extract Traits" gives back,
// and bad requests.
#include "support/ai_fixture.hpp"

#include "profiles/profile_chat.hpp"

namespace tessaly::testing {
namespace {

// The hidden trait carries SECRET on its bullet line and again on an indented continuation line. A
// filter that dropped just the bullet would leave SECRET-TWO behind, so both pieces are needed.
// The core and present traits on either side show that the rest of the profile stays.
const std::string kProfile =
    "Profile: Kael (character)\nRole: mentor\n\n## Personality Traits\n"
    "- Patient [core]: waits out every storm\n"
    "- Secret heir [hidden]: SECRET-ONE is the lost king\n  SECRET-TWO reveal in the finale\n"
    "\n## Voice Notes\n- Dry [present]: says little\n";

// Sent as `section_labels` with every request. The extraction test expects the five from Physical
// Traits to Hidden and Foreshadowing Traits as one run in the prompt, and a trait filed under
// Overview to be dropped, so the order and the mix of labels both matter here.
const json kLabels = {"Overview",
                      "Physical Traits",
                      "Personality Traits",
                      "Motivations",
                      "Voice Notes",
                      "Hidden and Foreshadowing Traits",
                      "Relationships Overview",
                      "Notes"};

// Tests call `ask` with a mode and messages, mostly built by `question`, and then look at two
// sides: the reply the caller gets and the request that the fake provider received.
class ProfileChatApi : public AiApiTest {
 protected:
  // Builds a complete, valid body first and merges `extra` over it last, so a test names just the
  // fields it wants different. The merge replaces whole top-level values: a `messages` list in
  // `extra` takes the place of the one passed in, and a null value leaves the key present but
  // null.
  Reply ask(const std::string& mode, json messages, json extra = json::object()) {
    json body = {{"profile_name", "Kael"},      {"profile_type", "character"},
                 {"profile_content", kProfile}, {"messages", messages},
                 {"behavior_mode", mode},       {"content_mode", "general"},
                 {"section_labels", kLabels},   {"project_path", root.string()}};
    body.update(extra);
    return service.post("/api/ai/profile-chat", body);
  }
  // The explicit `json::array` keeps the one message inside a list. With bare braces the JSON
  // library guesses between array and object from the shape of the contents.
  static json question(const std::string& text) {
    return json::array({{{"role", "user"}, {"content", text}}});
  }
};

// The question itself contains "[hidden]", so the test would fail if the filter for hidden traits
// were run over the author's messages as well as over the profile text.
TEST_F(ProfileChatApi, EachModeSendsTheProfileWithoutHiddenTraitsAndItsOwnInstructions) {
  const struct {
    const char* mode;
    const char* instruction;
  } modes[] = {{"chat", "Mode: Chat."},
               {"refine", "Mode: Refine."},
               {"check_consistency", "Mode: Check Consistency."}};
  for (const auto& m : modes) {
    fake.reply("An answer.");
    auto reply = ask(m.mode, question("What about [hidden] things?"));
    ASSERT_EQ(reply.status, 200) << m.mode << ": " << reply.detail();
    EXPECT_EQ(reply.body["reply"], "An answer.");
    EXPECT_EQ(reply.body["model_used"], "fakeco/writer");
    EXPECT_TRUE(reply.body["usage"].contains("prompt_tokens"));
    // The fake is shared by the three passes of the loop, so `back()` picks the request that
    // belongs to the current mode.
    auto sent = fake.received("chat").back();
    const std::string system = message(sent, "system");
    EXPECT_TRUE(contains(system, m.instruction)) << m.mode;
    EXPECT_TRUE(contains(system, "- Patient [core]: waits out every storm")) << m.mode;
    // Two neighbouring labels joined by a comma: this checks their order and the way they are
    // listed, not just that the words occur, which the headings in the profile text would already
    // satisfy for Voice Notes.
    EXPECT_TRUE(contains(system, "Voice Notes, Hidden and Foreshadowing Traits")) << m.mode;
    // No field of the body holds this title, so it has to come from the project that
    // `project_path` names.
    EXPECT_TRUE(contains(system, "- Title: The Ember Road")) << m.mode;
    // Looks through the whole request, not only the system message, and the shared prefix catches
    // SECRET-ONE and SECRET-TWO at once.
    EXPECT_FALSE(contains(sent.all_text(), "SECRET")) << m.mode;
    EXPECT_EQ(message(sent, "user"), "What about [hidden] things?") << m.mode;  // as written
  }
}

// Two user messages in a row must stay two messages, neither merged nor dropped. Four messages go
// in and five are sent, because the system message comes first; that shifts each index by one, so
// `sent[3]` is the third message of the conversation.
TEST_F(ProfileChatApi, TheWholeConversationIsSent) {
  json messages = {{{"role", "user"}, {"content", "First?"}},
                   {{"role", "assistant"}, {"content", "One."}},
                   {{"role", "user"}, {"content", "Unanswered?"}},
                   {{"role", "user"}, {"content", "Second?"}}};
  ASSERT_EQ(ask("chat", messages).status, 200);
  auto sent = fake.received("chat").back().body["messages"];
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[3]["content"], "Unanswered?");
  EXPECT_EQ(sent[4]["content"], "Second?");
}

TEST_F(ProfileChatApi, ExtractTraitsReturnsTraitsSortedIntoTheCharacterSections) {
  // Five traits go in and two come out. The first matches its section despite the lower case and
  // has "Present" lowered; the second has an unknown importance, which becomes "background". The
  // others fall away for a section that takes no traits, a section that does not exist and an
  // empty name. The prose and the code fence around the JSON must not stop it from being read.
  fake.reply(R"(Here you go:
```json
{"character": "Kael", "traits": [
  {"section": "voice notes", "trait": "Clipped speech", "description": "Four words at most.", "importance": "Present"},
  {"section": "Physical Traits", "trait": "Burn scar", "description": "Left palm.", "importance": "urgent"},
  {"section": "Overview", "trait": "Not a trait section", "description": "x", "importance": "core"},
  {"section": "Nowhere", "trait": "Unknown section", "description": "x", "importance": "core"},
  {"section": "Motivations", "trait": "", "description": "nameless", "importance": "core"}
], "note": "The passage says little about his past."}
```)");
  auto reply =
      ask("extract_traits",
          question("Extract Kael's traits:\n\n\"Not now,\" he said, closing his scarred hand."));
  ASSERT_EQ(reply.status, 200) << reply.detail();
  // Comparing whole arrays also fixes the order: Physical Traits comes first although the model
  // named Voice Notes first.
  EXPECT_EQ(reply.body["traits"], json::parse(R"([
              {"section_key": "voice_notes", "section_heading": "Voice Notes", "trait": "Clipped speech",
               "description": "Four words at most.", "importance": "present"},
              {"section_key": "physical_traits", "section_heading": "Physical Traits", "trait": "Burn scar",
               "description": "Left palm.", "importance": "background"}])"));
  const std::string text = reply.body["reply"];
  EXPECT_TRUE(contains(text, "### Physical Traits\n- **Burn scar** [background]: Left palm."));
  EXPECT_TRUE(
      contains(text, "### Voice Notes\n- **Clipped speech** [present]: Four words at most."));
  EXPECT_LT(text.find("Physical Traits"), text.find("Voice Notes"));  // template order
  EXPECT_TRUE(contains(text, "The passage says little about his past."));
  const std::string system = message(fake.received("chat").back(), "system");
  EXPECT_TRUE(contains(system,
                       "Physical Traits, Personality Traits, Motivations, Voice Notes, Hidden and "
                       "Foreshadowing Traits"));
  EXPECT_TRUE(contains(system, "JSON"));
}

// With no traits the note alone becomes the reply, ended by a line break. An empty result counts
// as a success, not as an error.
TEST_F(ProfileChatApi, AnExtractionWithNothingFoundSaysSo) {
  fake.reply(
      R"({"character": "", "traits": [], "note": "Name the character the passage is about."})");
  auto reply = ask("extract_traits", question("Some text."));
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["traits"], json::array());
  EXPECT_EQ(reply.body["reply"], "Name the character the passage is about.\n");
}

// An answer without JSON is passed on word for word with an empty trait list. The call count of
// one shows that the model is not asked a second time for JSON.
TEST_F(ProfileChatApi, AnExtractionAnsweredInProseShowsTheProseInOneCall) {
  fake.reply("Kael is terse and guarded; his scarred hand hints at an old fire.");
  auto reply = ask("extract_traits", question("Extract Kael's traits: \"Not now.\""));
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["traits"], json::array());
  EXPECT_EQ(reply.body["reply"], "Kael is terse and guarded; his scarred hand hints at an old fire.");
  EXPECT_EQ(fake.received("chat").size(), 1u);
}

// Each row spoils one field of a request that is otherwise valid, so the status can be traced to
// that field. Values of the right kind that mean nothing give 400, a wrong or missing kind gives
// 422, and a project path that leads nowhere gives 404.
TEST_F(ProfileChatApi, BadRequestsAreRefusedWithoutACall) {
  const struct {
    const char* name;
    json extra;
    int status;
  } cases[] = {
      {"an unknown mode", {{"behavior_mode", "gossip"}}, 400},
      {"an unknown type", {{"profile_type", "spaceship"}}, 400},
      {"no profile text", {{"profile_content", nullptr}}, 422},
      {"labels that are no list", {{"section_labels", "Overview"}}, 422},
      {"a blank question", {{"messages", question("  ")}}, 400},
      {"a missing project", {{"project_path", "/no/such/project"}}, 404},
  };
  for (const auto& c : cases) {
    auto reply = ask("chat", question("Hi?"), c.extra);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.dump();
    EXPECT_FALSE(reply.detail().empty()) << c.name;
  }
  // Checked once after the loop, so a call made for any of the rows fails here.
  EXPECT_TRUE(fake.received("chat").empty());
}

}  // namespace
}  // namespace tessaly::testing
