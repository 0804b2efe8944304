// Smart Advisor passes through the fake provider: what the model is asked, how its replies are
// read and checked, long chapters in parts, and the day's progress credit.
#include "support/ai_fixture.hpp"

#include <fmt/core.h>

#include "ai/ai_service.hpp"

namespace tessaly::testing {
namespace {

// Built to make quote matching hard: a curly apostrophe, a double blank after "hand", a line break
// between sentences, "The guard slept" twice and "Not yet" twice. Expected quotes and positions
// below depend on its exact characters.
const std::string kChapter =
    "# The Map\n\nMara\xE2\x80\x99s hand  shook as she lifted the map.\nThe guard slept. "
    "The guard slept on.\n\n\xE2\x80\x9CNot yet,\xE2\x80\x9D she whispered. "
    "\xE2\x80\x9CNot yet.\xE2\x80\x9D\n";

// Tests queue the model's answers with fake.reply, send a pass with run, then look at the HTTP
// reply and at what fake.received recorded. Answers must be queued before the run that uses them.
class EditorPassApi : public AiApiTest {
 protected:
  // The base fixture is set up before root is used. The chapter is stored under the name pass_body
  // sends, with the same text.
  void SetUp() override {
    AiApiTest::SetUp();
    write_text(root / "manuscript" / "02-the-map.md", kChapter);
  }

  // A valid request for two subcategories, which tests vary through extra. update replaces whole
  // top-level values: a list given in extra takes the place of the default list, and a nullptr
  // sends the key as null instead of removing it.
  json pass_body(json extra = json::object()) const {
    json body = {{"category", "readability"},
                 {"subcategories", {"grammar", "clarity"}},
                 {"chapter_text", kChapter},
                 {"is_selection", false},
                 {"context_chips", json::array()},
                 {"content_mode", "general"},
                 {"project_path", root.string()},
                 {"chapter_filename", "02-the-map.md"}};
    body.update(extra);
    return body;
  }

  Reply run(json extra = json::object()) {
    return service.post("/api/ai/editor-pass", pass_body(std::move(extra)));
  }

  /// Today's credited tasks as "file:reason".
  std::vector<std::string> credited() {
    // Reads the credit through the public progress route, so the tests see what a client would
    // see. The expectation does not stop the test, so a failed request also shows its detail.
    auto reply = service.get("/api/progress/daily", {{"project_path", root.string()}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    std::vector<std::string> out;
    for (const auto& task : reply.body["today_tasks"])
      out.push_back(task["file_relpath"].get<std::string>() + ":" +
                    task["reason"].get<std::string>());
    return out;
  }
};

// One well-formed issue as a model would send it; tests then spoil single fields of it.
json issue(const std::string& quote, const std::string& category = "grammar") {
  return {{"quote", quote},
          {"severity", "problem"},
          {"category", category},
          {"explanation", "Why."},
          {"suggestions", {"Better."}}};
}

std::vector<std::string> quotes_of(const json& issues) {
  std::vector<std::string> out;
  for (const auto& i : issues) out.push_back(i["quote"]);
  return out;
}

// The quotes sent back must be the chapter's own characters, not the model's version of them, so
// each case pairs a model's wording with the passage it should become. A quote that fits no
// passage, or more than one, is dropped without failing the pass.
TEST_F(EditorPassApi, QuotesAreCheckedAndRepairedAgainstTheTextSent) {
  struct Case {
    std::string name;
    std::string reply;                 // what the model answers
    std::vector<std::string> quotes;   // the quotes the author is sent
  };
  // This quote occurs once in the chapter, because only the second sentence goes on with "on.";
  // the shorter "The guard slept" fits both sentences, and its case expects nothing.
  const std::string exact = issue("The guard slept on.").dump();
  const std::vector<Case> cases = {
      {"exact", "{\"issues\": [" + exact + "]}", {"The guard slept on."}},
      {"extra blanks and a line break for a blank",
       "{\"issues\": [" + issue("Mara\xE2\x80\x99s hand shook as she lifted the map. The guard").dump() + "]}",
       {"Mara\xE2\x80\x99s hand  shook as she lifted the map.\nThe guard"}},
      {"straight quotes for the text's curly ones",
       "{\"issues\": [" + issue("Mara's hand  shook").dump() + "]}",
       {"Mara\xE2\x80\x99s hand  shook"}},
      {"a quote that is not in the text is dropped, the others kept",
       "{\"issues\": [" + issue("The dragon roared.").dump() + "," + exact + "]}",
       {"The guard slept on."}},
      {"a repaired quote with two candidate passages is dropped",
       "{\"issues\": [" + issue("\"Not yet,\" she whispered. \"Not yet.\"").dump() + "," +
           issue("\"Not yet").dump() + "]}",
       {"\xE2\x80\x9CNot yet,\xE2\x80\x9D she whispered. \xE2\x80\x9CNot yet.\xE2\x80\x9D"}},
      {"fenced, padded JSON with a bare list",
       "Here are the issues I found:\n```json\n[" + exact + "]\n```\nHope this helps!",
       {"The guard slept on."}},
      {"slightly malformed JSON: trailing commas, a raw line break in a string",
       "```json\n{\"issues\": [{\"quote\": \"The guard slept on.\", \"category\": \"grammar\", "
       "\"explanation\": \"Two\nlines.\", \"suggestions\": [\"Better.\",],},]}\n```",
       {"The guard slept on."}},
      {"the same passage twice in the text says nothing about which one is meant",
       "{\"issues\": [" + issue("The guard slept").dump() + "]}",
       {}},
      {"no issues", "{\"issues\": []}", {}},
  };
  for (const auto& c : cases) {
    // Each case queues its answer just before its own run, so the cases cannot take each other's
    // replies.
    fake.reply(c.reply);
    auto reply = run();
    ASSERT_EQ(reply.status, 200) << c.name << ": " << reply.detail();
    EXPECT_EQ(quotes_of(reply.body["issues"]), c.quotes) << c.name;
  }
}

TEST_F(EditorPassApi, IssuesCarryTheirFieldsAndIdsUniqueInTheReply) {
  // Same passage as the first issue but another severity and category, so it is no duplicate. The
  // capitals check that both fields come back in lower case.
  json praise = issue("The guard slept on.", "Clarity");
  praise["severity"] = "Praise";
  praise["suggestions"] = json::array();
  // Has no severity, a number for its explanation and a single "suggestion" in place of a list; it
  // is expected as severity "suggestion", an empty explanation and a list of one.
  json loose = {{"quote", "The guard slept."},
                {"category", "grammar"},
                {"explanation", 42},
                {"suggestion", "The guard dozed."}};
  // A replacement for a quote cut short would delete the words the cut left out.
  json elided = issue("Mara's hand ... the map.");
  // Seven entries go in and four come out: the repeated first issue, the one in a category the
  // request did not choose, and the plain string are dropped.
  fake.reply(json{{"issues",
                   {issue("The guard slept on."), praise, loose, issue("The guard slept on."),
                    issue("she lifted the map", "pacing"), "not an issue", elided}}}
                 .dump());
  auto reply = run();
  ASSERT_EQ(reply.status, 200) << reply.detail();
  // Ids number the issues that were kept, without gaps, in the order of the model's reply and not
  // of the text. "at" counts characters, not bytes: "The guard slept." starts at 53, though the
  // three-byte apostrophe before it puts it at byte 55. The next sentence is 17 characters on, at
  // 70.
  EXPECT_EQ(reply.body["issues"],
            json::parse(R"([
      {"id": "readability-1", "quote": "The guard slept on.", "at": 70, "severity": "problem",
       "category": "grammar", "explanation": "Why.", "suggestions": ["Better."]},
      {"id": "readability-2", "quote": "The guard slept on.", "at": 70, "severity": "praise",
       "category": "clarity", "explanation": "Why.", "suggestions": []},
      {"id": "readability-3", "quote": "The guard slept.", "at": 53, "severity": "suggestion",
       "category": "grammar", "explanation": "", "suggestions": ["The guard dozed."]},
      {"id": "readability-4", "quote": "Mara’s hand  shook as she lifted the map.", "at": 11,
       "severity": "problem", "category": "grammar", "explanation": "Why.", "suggestions": []}
    ])"));
}

TEST_F(EditorPassApi, AsksOnlyForTheChosenSubcategoriesWithTheProjectsStoryAndModel) {
  fake.reply("{\"issues\": []}");
  // The text sent differs from the stored chapter, which shows that the prompt is built from the
  // request and not from the file.
  auto reply = run({{"is_selection", true}, {"chapter_text", "The guard slept. The guard slept on."}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  auto sent = fake.received("chat");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body["model"], "writer");
  const std::string system = message(sent[0], "system");
  EXPECT_TRUE(contains(system, "- Genre: Epic fantasy"));
  EXPECT_TRUE(contains(system, "Content mode: General."));
  const std::string user = message(sent[0], "user");
  EXPECT_TRUE(contains(user, "- grammar: "));
  EXPECT_TRUE(contains(user, "- clarity: "));
  // The subcategories that were not chosen must be absent, or the model would be invited to report
  // on them.
  EXPECT_FALSE(contains(user, "- redundancy:"));
  EXPECT_FALSE(contains(user, "- descriptive:"));
  EXPECT_TRUE(contains(user, "which the author selected"));
  EXPECT_TRUE(contains(user, "<<<TEXT\nThe guard slept. The guard slept on.\nTEXT>>>"));
}

TEST_F(EditorPassApi, ContextReviewsAgainstTheAttachedProfilesWithoutHiddenTraits) {
  fake.reply("{\"issues\": []}");
  // The first chip has a hidden trait beside an open one and asks for its traits, so leaving the
  // secret out must come from the trait's mark and not from the include switches. The second has
  // no include field at all.
  json chips = json::array(
      {{{"type", "character"},
        {"name", "Mara"},
        {"content",
         "Profile: Mara (character)\n\n## Physical Traits\n- Eyes [core]: Grey eyes.\n"
         "- Heir [hidden]: Secretly the heir to the throne.\n"},
        {"include", {{"summary", true}, {"traits", true}, {"overview", false}, {"details", false}}}},
       {{"type", "location"}, {"name", "The Archive"}, {"content", "A damp vault under the hill."}}});
  auto reply = run({{"category", "context"},
                    {"subcategories", {"character_consistency", "setting"}},
                    {"context_chips", chips}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  const std::string user = message(fake.received("chat").at(0), "user");
  EXPECT_TRUE(contains(user, "compares the text with the story bible"));
  EXPECT_TRUE(contains(user, "--- Character: Mara ---"));
  EXPECT_TRUE(contains(user, "- Eyes [core]: Grey eyes."));
  EXPECT_TRUE(contains(user, "A damp vault under the hill."));
  // The secret's own words are looked for, so the check holds however the trait is labelled in the
  // prompt.
  EXPECT_FALSE(contains(user, "heir to the throne"));
  EXPECT_TRUE(contains(user, "- character_consistency: "));
  EXPECT_FALSE(contains(user, "- lore: "));

  // A context pass without chips is still allowed, and the prompt says that no profiles were
  // attached. The fake's record goes on growing within a test, so this second request is at index
  // 1.
  fake.reply("{\"issues\": []}");
  ASSERT_EQ(run({{"category", "context"}, {"subcategories", {"lore"}}}).status, 200);
  EXPECT_TRUE(contains(message(fake.received("chat").at(1), "user"), "attached no profiles"));
}

TEST_F(EditorPassApi, ALongChapterIsReviewedInPartsAndTheIssuesMerged) {
  // Makes parts small enough for a short text to need several: 18 characters of heading and 20
  // paragraphs of 60 make 1,218, about three times the limit.
  service.services().ai->options().reading_part_chars = 400;
  std::string chapter = "# The Long Night\n\n";
  for (int i = 1; i <= 20; ++i)
    chapter += fmt::format("Paragraph {:02}: the watch changes and Mara counts the stars.\n\n", i);
  // Every part gets this same answer, so the result does not depend on which part is answered
  // first. Only the parts holding paragraphs 01 and 20 can match those two quotes.
  const json answer = {{"issues",
                        {issue("Mara counts the stars."), issue("Paragraph 01:"),
                         issue("Paragraph 20:")}}};
  // More answers than the parts need; the exact number of parts is left open, and only more than
  // two is required below.
  for (int i = 0; i < 8; ++i) fake.reply(answer.dump());
  auto reply = run({{"chapter_text", chapter}});
  ASSERT_EQ(reply.status, 200) << reply.detail();

  const auto sent = fake.received("chat");
  ASSERT_GT(sent.size(), 2u);
  std::string covered;
  for (size_t i = 0; i < sent.size(); ++i) {
    const std::string user = message(sent[i], "user");
    EXPECT_TRUE(contains(user, fmt::format("This is part {} of {}", i + 1, sent.size())));
    // Skips the eight characters of the opening mark. The text then runs up to the line break
    // before the closing mark, so joining the parts shows any gap or overlap.
    const size_t open = user.find("<<<TEXT\n") + 8;
    covered += user.substr(open, user.find("\nTEXT>>>") - open);
  }
  EXPECT_EQ(covered, chapter);  // every part once, in order

  // Every part answered the same three issues: "Mara counts the stars." is in every paragraph
  // of each part, so it could mean any of them and is dropped; each paragraph mark comes only
  // from the part that holds it, placed where it lies in the whole chapter.
  EXPECT_EQ(quotes_of(reply.body["issues"]),
            (std::vector<std::string>{"Paragraph 01:", "Paragraph 20:"}));
  std::vector<std::string> ids;
  // Positions must be counted from the start of the whole chapter, not of the part. Cutting the
  // chapter at "at" proves it; the text is plain ASCII, so bytes and characters agree here.
  for (const auto& i : reply.body["issues"]) {
    ids.push_back(i["id"]);
    EXPECT_EQ(chapter.substr(i["at"].get<size_t>(), i["quote"].get<std::string>().size()),
              i["quote"].get<std::string>());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"readability-1", "readability-2"}));
}

// Two of the four subcategories earn the default credit and all four earn the full-set credit. The
// second pass adds its entry beside the first, and the third, which has no project, adds none.
TEST_F(EditorPassApi, APassCreditsTheDayOnceFullOrDefault) {
  // One answer for each of the three passes, since the pass without a project also asks the model.
  for (int i = 0; i < 3; ++i) fake.reply("{\"issues\": []}");
  ASSERT_EQ(run().status, 200);
  EXPECT_EQ(credited(), std::vector<std::string>{"manuscript/02-the-map.md:advisor_default"});
  ASSERT_EQ(run({{"subcategories", {"descriptive", "grammar", "clarity", "redundancy"}}}).status,
            200);
  // Without a project there is nothing to credit.
  ASSERT_EQ(run({{"chapter_filename", nullptr}, {"project_path", nullptr}, {"model_id", "fakeco/writer"}})
                .status,
            200);
  EXPECT_EQ(credited(), (std::vector<std::string>{"manuscript/02-the-map.md:advisor_default",
                                                  "manuscript/02-the-map.md:advisor_full_set"}));
}

// Each case changes one thing in an otherwise valid request, so the status can only come from that
// change. Wrongly typed fields give 422, values that make no sense for a pass give 400, and a
// project that does not exist gives 404. Where no detail is listed, the status alone matters.
TEST_F(EditorPassApi, RefusesBadRequestsBeforeAskingTheModel) {
  struct Case {
    std::string name;
    json change;
    int status;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"no subcategory", {{"subcategories", json::array()}}, 400,
       "Pick at least one subcategory before running this pass."},
      {"only unknown subcategories", {{"subcategories", {"pov"}}}, 400,
       "Pick at least one subcategory before running this pass."},
      {"unknown pass", {{"category", "spelling"}}, 400, "There is no Smart Advisor pass called"},
      {"blank chapter", {{"chapter_text", " \n"}}, 400, "nothing to review"},
      {"chapter outside the manuscript", {{"chapter_filename", "../project.json"}}, 400, ""},
      {"mistyped subcategories", {{"subcategories", "grammar"}}, 422, "subcategories"},
      {"mistyped chip", {{"context_chips", {{{"type", "note"}, {"name", 3}}}}}, 422,
       "context_chips[0].name"},
      {"no such project", {{"project_path", "/no/such/project"}}, 404, ""},
      {"bad content mode", {{"content_mode", "lurid"}}, 422, ""},
  };
  for (const auto& c : cases) {
    auto reply = run(c.change);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.detail();
    EXPECT_TRUE(contains(reply.detail(), c.detail)) << c.name << ": " << reply.detail();
  }
  // Checked once after all the cases: none of them may have reached the model or earned credit.
  EXPECT_TRUE(fake.received("chat").empty());
  EXPECT_TRUE(credited().empty());
}

TEST_F(EditorPassApi, ATextFarLongerThanAChapterIsRefused) {
  // With parts of 256 characters, the loop below builds at least 10,240, or forty parts' worth,
  // which keeps the test small while passing the limit on one pass.
  service.services().ai->options().reading_part_chars = 256;
  std::string text;
  while (text.size() < 256 * 40) text += "The watch changes and Mara counts the stars. ";
  auto reply = run({{"chapter_text", text}});
  EXPECT_EQ(reply.status, 400);
  EXPECT_TRUE(contains(reply.detail(), "too long for one pass")) << reply.detail();
  // The refusal has to come before the first part is sent, so that no requests are spent on a text
  // that cannot be finished.
  EXPECT_TRUE(fake.received("chat").empty());
}

TEST_F(EditorPassApi, AReplyWithoutIssuesIsA502ThatSaysWhatToTry) {
  // Readable JSON without a list of issues is a failure, unlike an empty list, which is a valid
  // result with nothing to report.
  fake.reply("{\"title\": \"Not a review\"}");
  auto reply = run();
  EXPECT_EQ(reply.status, 502);
  EXPECT_TRUE(contains(reply.detail(), "did not answer with a list of issues. Run the pass again"))
      << reply.detail();
  // A failed pass must not count towards the day's progress.
  EXPECT_TRUE(credited().empty());

  // Two answers without any JSON are queued for the one run, so that a second attempt within the
  // pass would fail as well.
  fake.reply("I could not find anything.");
  fake.reply("Still no JSON, sorry.");
  EXPECT_EQ(run().status, 502);
}

}  // namespace
}  // namespace tessaly::testing
