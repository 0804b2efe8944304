// The pipeline companion: what it is shown, and how its answer and proposed brief come back.
#include "pipeline_fixture.hpp"

namespace tessaly::testing {
namespace {

// Asks the companion once in the middle of a run and once with no run, and reads both the answer
// and the system text the model was sent. The conversation built here has a user, an assistant and
// a user turn, and each test chooses the last one. Replies are queued on the fake before the
// question is posted.
json conversation(const std::string& last) {
  return json::array({{{"role", "user"}, {"content", "What is the run doing?"}},
                      {{"role", "assistant"}, {"content", "Writing the bible."}},
                      {{"role", "user"}, {"content", last}}});
}

TEST_F(PipelineTest, TheCompanionSeesTheRunAndTheArtifactBeingRead) {
  ASSERT_EQ(start({{"instructions", "A winter book."}}).status, 200);
  script_bible(2);
  // One step finishes the bible, so the run stands at voice with two chapters and four bible
  // files, which the system text must report.
  advance_ok();
  reply({{"reply", "The bible has **two** chapters."},
         {"suggested_instructions", "A winter book, quieter and more interior."}});
  auto answer = post("chat", {{"messages", conversation("Make it quieter.")},
                              {"model_id", "fakeco/writer"},
                              {"context_artifact", "pipeline/bible/concept.md"}});
  ASSERT_EQ(answer.status, 200) << answer.detail();
  EXPECT_TRUE(answer.body["usage"].is_object()) << answer.body;
  // Usage is only checked to be an object. With it removed, the comparison below is exact and
  // would also catch an unexpected extra field.
  answer.body.erase("usage");
  EXPECT_EQ(answer.body,
            json({{"reply", "The bible has **two** chapters."},
                  {"model_used", "fakeco/writer"},
                  {"suggested_instructions", "A winter book, quieter and more interior."}}));

  const auto sent = fake.received("chat").back();
  const std::string system = system_of(sent);
  for (const char* part :
       {"Current phase: Voice selection (voice)", "Chapters: 1, 2", "A winter book.",
        "pipeline/bible/concept.md", "Mara keeps the last lighthouse of Glass Harbour.",
        "Story Bible: 4 of 4"})
    EXPECT_TRUE(contains(system, part)) << part << "\n" << system;
  // One system message and the three turns of the conversation make four.
  ASSERT_EQ(sent.body["messages"].size(), 4u) << "the whole conversation follows the system text";
  EXPECT_EQ(user_of(sent), "Make it quieter.");
}

TEST_F(PipelineTest, APlainAnswerIsAReplyWithoutASuggestion) {
  // This answer is fenced Markdown, not the JSON of the test above. The fence must go and the text
  // inside becomes the reply.
  fake.reply("```markdown\nNo run yet. Start one in the Run tab.\n```");
  // No model_id is sent, so the default model answers; naming a chapter while no run exists is not
  // an error.
  auto answer = post("chat", {{"messages", conversation("Hello?")}, {"context_chapter", 2}});
  ASSERT_EQ(answer.status, 200) << answer.detail();
  EXPECT_EQ(answer.body["reply"], "No run yet. Start one in the Run tab.");
  EXPECT_EQ(answer.body["suggested_instructions"], "");
  EXPECT_EQ(answer.body["model_used"], "fakeco/default")
      << "the project's, else the global default";
  EXPECT_TRUE(contains(system_of(fake.received("chat").back()), "No run is active"));
}

}  // namespace
}  // namespace tessaly::testing
