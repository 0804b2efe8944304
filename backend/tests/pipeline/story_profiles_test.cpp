// The story profiles reach the bible and the prose writer through the profiles domain, without
// the author's hidden traits.
#include "pipeline_fixture.hpp"

namespace tessaly::testing {
namespace {

TEST_F(PipelineTest, TheBibleAndTheWriterSeeTheProfilesWithoutHiddenTraits) {
  // The profile goes in through the same endpoints a client uses, so the run below reads what was
  // saved rather than a record built in memory.
  auto created = service.post("/api/profiles/create", {{"folder_path", root.string()},
                                                       {"type", "character"},
                                                       {"name", "Mara"},
                                                       {"role", "keeper"}});
  ASSERT_EQ(created.status, 200) << created.detail();
  json mara = created.body;
  mara["sections"]["overview"]["content"] = "Keeper of the last lamp.";
  // One visible and one hidden trait share a section: the core one proves that the section was
  // sent at all, which gives the missing SECRET-HEIR its meaning.
  mara["sections"]["motivations"]["trait_blocks"] = {
      {{"id", "1"},
       {"trait", "Stubborn"},
       {"description", "Never leaves the tower."},
       {"importance", "core"}},
      {{"id", "2"},
       {"trait", "Secret"},
       {"description", "SECRET-HEIR of the harbour."},
       {"importance", "hidden"}}};
  // Saving has to come before the run, since the bible is the first request the run makes.
  auto saved = service.post(
      "/api/profiles/save",
      {{"folder_path", root.string()}, {"filename", mara["filename"]}, {"profile", mara}});
  ASSERT_EQ(saved.status, 200) << saved.detail();

  run_through_the_writer();
  ASSERT_EQ(state()["current_phase"], "critics");

  const auto calls = fake.received("chat");
  // Stops the test unless there are six requests, because the loop indexes the first and the last
  // of them directly.
  ASSERT_EQ(calls.size(), 6u);
  for (size_t call : {0u, 5u}) {  // the bible, the prose writer
    SCOPED_TRACE(call);
    const std::string sent = calls[call].raw_body;
    EXPECT_TRUE(contains(sent, "Keeper of the last lamp."));
    EXPECT_TRUE(contains(sent, "Never leaves the tower."));
    EXPECT_FALSE(contains(sent, "SECRET-HEIR"));
    EXPECT_FALSE(contains(sent, "[hidden]"));
  }
}

}  // namespace
}  // namespace tessaly::testing
