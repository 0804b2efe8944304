// A whole run of a three-chapter book against the fake provider, and what it leaves behind.
#include "pipeline_fixture.hpp"

namespace tessaly::testing {
namespace {

// Takes books through every phase over the HTTP API and checks the state, the files and the model
// calls that result. Each test starts a run, queues the fake's replies in the order the phases
// will use them, then advances step by step or to the end. Afterwards it reads the results back
// through the API or straight from disk. The last two tests look at the file endpoints instead:
// paths and links that lead out of the pipeline folder must be refused with nothing read or
// changed outside.
TEST_F(PipelineTest, AThreeChapterBookRunsFromBriefToCompletionPass) {
  ASSERT_EQ(start({{"instructions", "Write a quiet book about a lighthouse keeper."}}).status, 200);
  json begun = state();
  EXPECT_EQ(begun["active"], true);
  EXPECT_EQ(begun["status"], "running");
  EXPECT_EQ(begun["current_phase"], "bible");
  EXPECT_EQ(begun["current_phase_label"], "Bible (concept / outline / format)");

  script_whole_run(3);
  const std::vector<std::string> phases = run_to_end();
  // Three phases run once, then each chapter goes through all five of its own phases before the
  // next begins, and three more close the book.
  std::vector<std::string> expected = {"bible", "voice", "editorial_lock"};
  for (int unit = 1; unit <= 3; ++unit)
    for (const char* phase : {"architect", "writer", "critics", "editorial", "verify_unit"})
      expected.push_back(phase);
  for (const char* phase : {"assemble", "adversarial", "finalize"}) expected.push_back(phase);
  EXPECT_EQ(phases, expected);

  json done = state();
  EXPECT_EQ(done["status"], "complete");
  EXPECT_EQ(done["units"], json({1, 2, 3}));
  EXPECT_EQ(done["passed_units"], json({1, 2, 3}));
  // Three opening phases, 3 × 5 chapter phases and three closing ones make 21 steps.
  EXPECT_EQ(done["steps"], 21);
  EXPECT_FALSE(done.contains("last_error"));
  EXPECT_TRUE(contains(read_text(pipeline("COMPLETION_PASS")), "COMPLETION_PASS"));

  // The chapters are in the manuscript, where the author edits them like any chapter.
  auto chapters = service.get("/api/documents/chapters", {{"folder_path", root.string()}});
  ASSERT_EQ(chapters.body.size(), 3u);
  for (int unit = 1; unit <= 3; ++unit) {
    // The number in front is padded to two digits and the one in the title is not: chapter 1 is
    // "01-lamp-1.md".
    const std::string name = fmt::format("{:02}-lamp-{}.md", unit, unit);
    EXPECT_EQ(chapters.body[unit - 1]["filename"], name);
    const std::string text = read_text(root / "manuscript" / name);
    EXPECT_TRUE(text.starts_with(fmt::format("# Lamp {}\n\nSentence 1 of chapter {}", unit, unit)))
        << text.substr(0, 80);
  }
  const std::string novel = read_text(pipeline("prose/manuscript.md"));
  EXPECT_TRUE(contains(novel, "# Lamp 1") && contains(novel, "# Lamp 3"));

  // Every call carried the brief; critics and the editor ran on the critic model.
  const auto calls = fake.received("chat");
  // There are more calls than the 21 steps because a single critics step makes five. Of the 29, 3
  // × 6 = 18 go to the critic model and the other 11 do not.
  ASSERT_EQ(calls.size(), 29u);
  size_t critic_calls = 0;
  for (const auto& call : calls) {
    EXPECT_TRUE(contains(system_of(call), "Write a quiet book about a lighthouse keeper."));
    if (call.body["model"] == "critic") ++critic_calls;
  }
  EXPECT_EQ(critic_calls, 3u * 6u) << "five critics and the editor per chapter";
  EXPECT_EQ(calls[0].body["model"], "writer");
}

TEST_F(PipelineTest, TheAdvanceReplyCarriesWhatTheScreenShows) {
  ASSERT_EQ(start().status, 200);
  script_bible(2);
  json bible = advance_ok();
  EXPECT_EQ(bible["phase"], "bible");
  EXPECT_EQ(bible["model_used"], "fakeco/writer");
  EXPECT_EQ(bible["state"]["current_phase"], "voice");
  EXPECT_EQ(bible["result"]["artifacts"],
            json({"pipeline/bible/concept.md", "pipeline/bible/outline.md",
                  "pipeline/bible/outline.json", "pipeline/bible/format_rules.md"}));
  script_voice();
  script_lock(2);
  script_architect(1);
  script_writer(1, 280);
  // The four steps are voice, editorial_lock, architect and writer. Only chapter 1 is scripted, as
  // the test stops before chapter 2 needs a reply.
  for (int i = 0; i < 4; ++i) advance_ok();
  EXPECT_EQ(state()["current_phase"], "critics");

  // The finding quotes sentence 2 of the draft word for word, so it can be found in the chapter
  // and counts as located. The critics not given here fall back to PASS.
  script_critics({critic("REVISE", {{"Sentence 2 of chapter 1 keeps the harbour lamp burning."}})});
  json critics = advance_ok();
  ASSERT_EQ(critics["result"]["critics"].size(), 5u);
  EXPECT_EQ(critics["result"]["critics"][0], json({{"critic_type", "show"},
                                                   {"verdict", "REVISE"},
                                                   {"located_findings", 1},
                                                   {"gate_substance_ok", true}}));
  EXPECT_EQ(critics["result"]["critics"][1]["verdict"], "PASS");

  // The editor answers the finding by its id, "show-1", and turns it down with a reason. The text
  // stays at 280 words, and the gate must still pass, so a REVISE verdict that has been answered
  // does not block the chapter.
  script_editorial(prose(1, 280), json::array({{{"finding", "show-1"},
                                                {"action", "rejected"},
                                                {"note", "The repetition is the point."}}}));
  EXPECT_EQ(advance_ok()["result"]["word_count"], 280);
  json verify = advance_ok();
  EXPECT_EQ(verify["phase"], "verify_unit");
  EXPECT_FALSE(verify.contains("model_used")) << "the gate calls no model";
  EXPECT_EQ(verify["result"]["gate"]["verdict"], "PASS");
  EXPECT_EQ(verify["state"]["current_phase"], "architect");
  // The index counts from 0, so 1 means the second chapter, whose first phase is architect.
  EXPECT_EQ(verify["state"]["current_unit_index"], 1);
}

TEST_F(PipelineTest, TheOutputLibraryListsEveryArtifactByCategory) {
  // Asked before any run: the library must still name each category, with nothing in it yet,
  // rather than fail.
  auto empty = service.get("/api/pipeline/outputs", {{"project_path", root.string()}});
  ASSERT_EQ(empty.status, 200) << empty.detail();
  std::vector<std::string> keys;
  for (const auto& category : empty.body["categories"]) {
    keys.push_back(category["key"]);
    EXPECT_EQ(category["exists_count"], 0);
  }
  EXPECT_EQ(keys,
            (std::vector<std::string>{"bible", "voice", "design", "prose", "reviews", "manifest"}));

  ASSERT_EQ(start().status, 200);
  script_whole_run(2);
  run_to_end();
  auto full = service.get("/api/pipeline/outputs", {{"project_path", root.string()}});
  std::map<std::string, json> by_key;
  for (const auto& category : full.body["categories"]) by_key[category["key"]] = category;
  EXPECT_EQ(by_key["bible"]["exists_count"], 4);
  // Seven review files for each of the two chapters and one more for the book give 15.
  EXPECT_EQ(by_key["reviews"]["count"], 2 * 7 + 1);
  EXPECT_EQ(by_key["reviews"]["exists_count"], 2 * 7 + 1);
  EXPECT_EQ(by_key["manifest"]["exists_count"], 3);
  const json& first_review = by_key["reviews"]["entries"][0];
  EXPECT_EQ(first_review["path"], "pipeline/reviews/chapter_01/show.json");
  EXPECT_EQ(first_review["critic_type"], "show");
  EXPECT_EQ(first_review["group"], "chapter_01");
  for (const auto& entry : by_key["prose"]["entries"]) {
    if (entry["path"] == "pipeline/prose/chapter_02.md") {
      EXPECT_EQ(entry["words"], kTarget);
    }
  }

  auto concept_file =
      service.get("/api/pipeline/output-file",
                  {{"project_path", root.string()}, {"path", "pipeline/bible/concept.md"}});
  EXPECT_EQ(concept_file.body["kind"], "markdown");
  EXPECT_EQ(concept_file.body["exists"], true);
  EXPECT_TRUE(contains(concept_file.body["content"], "Mara keeps the last lighthouse"));
  auto gate = service.get(
      "/api/pipeline/output-file",
      {{"project_path", root.string()}, {"path", "pipeline/reviews/chapter_02/verify.json"}});
  EXPECT_EQ(gate.body["kind"], "json");
  EXPECT_EQ(json::parse(gate.body["content"].get<std::string>())["verdict"], "PASS");
  // A well-formed path to a file that is not there gets 200 with "exists" false, while the paths
  // in the next test get 400.
  auto later = service.get("/api/pipeline/output-file", {{"project_path", root.string()},
                                                         {"path", "pipeline/prose/chapter_09.md"}});
  EXPECT_EQ(later.status, 200);
  EXPECT_EQ(later.body["exists"], false);
}

TEST_F(PipelineTest, TheArtifactReaderStaysInsideThePipelineFolder) {
  write_text(root / "notes" / "secret.md", "Private notes.");
  write_text(service.home().path() / "elsewhere.md", "Outside.");
  fs::create_directories(root / "pipeline");
  // The link lies inside the pipeline folder and its path has no "..", so only following the link
  // shows that it leads out.
  fs::create_symlink(service.home().path(), root / "pipeline" / "escape");
  fs::create_directories(root / "pipeline" / "bible");
  // Besides climbing, absolute and backslash paths, the list has some that stay inside: a "."
  // segment, the bare folder and pipeline/bible, a directory that exists. These are refused too.
  for (const char* path :
       {"pipeline/../notes/secret.md", "notes/secret.md", "/etc/passwd", "pipeline/", "pipeline",
        "pipeline/escape/elsewhere.md", "pipeline/./bible/concept.md",
        "../Glass Harbour/project.json", "pipeline\\..\\project.json", "pipeline/bible"}) {
    auto reply =
        service.get("/api/pipeline/output-file", {{"project_path", root.string()}, {"path", path}});
    EXPECT_EQ(reply.status, 400) << path;
    EXPECT_FALSE(contains(reply.body.dump(), "Private notes") ||
                 contains(reply.body.dump(), "Outside"));
  }
  // The companion also reads a file named by the caller, so the same rule applies there. The
  // refusal has to come before the model is called, which is why the fake has received nothing.
  auto chat = post("chat", {{"messages", {{{"role", "user"}, {"content", "Hi"}}}},
                            {"context_artifact", "pipeline/../notes/secret.md"}});
  EXPECT_EQ(chat.status, 400);
  EXPECT_TRUE(fake.received("chat").empty());
}

TEST_F(PipelineTest, ALinkedPipelineFolderLeadsNowhereOutsideTheProject) {
  const fs::path outside = service.home().path() / "Elsewhere";
  // Named like the pipeline's own files, so a linked folder that was followed would give plausible
  // content instead of failing for lack of a file.
  write_text(outside / "chapter_01.md", "Outside prose.");
  write_text(outside / "run_state.json", R"({"run_id": "outside"})");
  // Lists each path together with its content, sorted because the walk has no fixed order.
  // Comparing two lists shows files that were added, removed or rewritten.
  const auto outside_files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(outside))
      names.push_back(entry.path().lexically_relative(outside).generic_string() + " " +
                      (entry.is_regular_file() ? read_text(entry.path()) : ""));
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = outside_files();
  struct Case {
    const char* link;
    const char* where;
  };
  for (const Case& c :
       {Case{"pipeline", "the pipeline folder"}, Case{"pipeline/prose", "a folder inside it"}}) {
    SCOPED_TRACE(c.where);
    // Removing a link does not touch what it points to, so the second case starts clean and the
    // outside folder survives.
    fs::remove_all(root / "pipeline");
    // For "pipeline/prose" this makes a real pipeline folder to hold the link; for "pipeline" the
    // parent is the project itself.
    fs::create_directories((root / c.link).parent_path());
    fs::create_directory_symlink(outside, root / c.link);
    // The start request comes first because it would write to the folder, while the other three
    // only read. All four must be refused for both places of the link.
    const std::vector<Reply> replies = {
        start({{"rerun_mode", "revise"}}),
        service.get("/api/pipeline/outputs", {{"project_path", root.string()}}),
        service.get("/api/pipeline/output-file",
                    {{"project_path", root.string()}, {"path", "pipeline/prose/chapter_01.md"}}),
        service.get("/api/pipeline/check-existing", {{"project_path", root.string()}}),
    };
    for (const auto& reply : replies) {
      EXPECT_EQ(reply.status, 400) << reply.body.dump();
      EXPECT_FALSE(contains(reply.body.dump(), "Outside prose"));
    }
    // Checked after each case, so a change outside is reported with the link that caused it.
    EXPECT_EQ(outside_files(), before);
  }
}

}  // namespace
}  // namespace tessaly::testing
