// The profile AI tools through the fake provider: what each prompt carries, how replies are read,
// and that hidden traits never reach a provider.
#include "support/ai_fixture.hpp"

#include <fmt/core.h>

#include "profiles/context_text.hpp"
#include "profiles/profile_record.hpp"

namespace tessaly::testing {
namespace {

using profiles::render_context_text;
using profiles::trait_line;
using profiles::TraitBlock;

// Posts to the AI tools with the common fields filled in, and stores real profiles for the tools
// that look up others. The replies are scripted through the fake provider, which also records what
// it was sent.
class ProfileAiApi : public AiApiTest {
 protected:
  json body(json extra) const {
    json out = {{"profile_name", "Kael Ardent"}, {"profile_type", "character"}, {"project_path", root.string()}};
    // The update overwrites equal keys, so a test can replace a default: passing "profile_type" as
    // "location" wins over "character". It cannot remove one, which is why the case without a
    // profile name builds its body by hand.
    out.update(extra);
    return out;
  }
  Reply post(const std::string& path, json extra) { return service.post(path, body(std::move(extra))); }
  // Joins the text of all chat requests so far, so one search covers every tool called; a test
  // that repeats its calls has to reset the fake between rounds.
  std::string sent_text() const {
    std::string all;
    for (const auto& request : fake.received("chat")) all += request.all_text() + "\n";
    return all;
  }
  json create_profile(const std::string& type, const std::string& name, const std::function<void(json&)>& fill) {
    auto created = service.post("/api/profiles/create", {{"folder_path", root.string()}, {"type", type}, {"name", name}});
    // EXPECT rather than ASSERT, because the fatal form can only be used in functions that return
    // void.
    EXPECT_EQ(created.status, 200) << created.detail();
    json profile = created.body;
    // The callback edits the profile that create returned, so it has to leave "filename" as it is:
    // the save below uses it to address the same file.
    fill(profile);
    auto saved = service.post("/api/profiles/save",
                              {{"folder_path", root.string()}, {"filename", profile["filename"]}, {"profile", profile}});
    EXPECT_EQ(saved.status, 200) << saved.detail();
    return saved.body;
  }
};

/// Three visible traits and a hidden one at `position`, its description over several lines.
std::vector<TraitBlock> traits_with_hidden(size_t position) {
  std::vector<TraitBlock> blocks = {{"a", "Patient", "Waits out any storm.\nEven at sea.", "core"},
                                    {"b", "Proud", "Will not ask twice.", "present"},
                                    {"c", "Wary", "Sits facing the door.", "background"}};
  // The position may run from 0 to 3, where 3 appends after the last visible trait; anything
  // larger would be an iterator past the end.
  blocks.insert(blocks.begin() + static_cast<long>(position),
                TraitBlock{"h", "Heir SECRET-NAME",
                           "SECRET-ONE is the Ember King.\nSECRET-TWO reveal in the finale.\n\nSECRET-THREE after a blank line.",
                           "hidden"});
  return blocks;
}

// SECRET-NAME is part of the trait's name and the others come from its description, apart from the
// label, so each part of a hidden trait is watched for.
const char* const kSecrets[] = {"SECRET-NAME", "SECRET-ONE", "SECRET-TWO", "SECRET-THREE", "[hidden]"};
// These are looked for in the joined text of all requests, so each must appear in at least one of
// them, not in every one.
const char* const kVisible[] = {"Waits out any storm.\nEven at sea.", "Will not ask twice.", "Sits facing the door."};

TEST_F(ProfileAiApi, SectionSummaryReadsTheSection) {
  // The model's answer is wrapped in a code fence, which has to be gone from the summary the
  // caller gets.
  fake.reply("```\nKael waits; Kael does not ask twice.\n```");
  auto reply = post("/api/ai/generate-section-summary",
                    {{"section_heading", "Personality Traits"},
                     {"section_content", "- Patient [core]: Waits out any storm.\n- Proud [present]: Will not ask twice."}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["section_summary"], "Kael waits; Kael does not ask twice.");
  auto sent = fake.received("chat");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body["model"], "writer");  // the project's default model
  const std::string user = message(sent[0], "user");
  // The type sent as "character" is shown as "Character", and the section text stands between the
  // SECTION markers with its trait lines unchanged.
  for (const char* part : {"Profile: Kael Ardent (Character)", "Section: Personality Traits",
                           "<<<SECTION\n- Patient [core]: Waits out any storm.\n- Proud [present]: Will not ask twice.\nSECTION>>>"})
    EXPECT_TRUE(contains(user, part)) << part << "\n" << user;
  EXPECT_TRUE(contains(message(sent[0], "system"), "- Title: The Ember Road"));
}

// The second case is not blank when it arrives. It holds only a hidden trait and its indented
// second line, so nothing is left once those are filtered, and the caller is told about the hidden
// mark rather than about an empty section.
TEST_F(ProfileAiApi, EmptySectionsAreRefusedWithoutACall) {
  const struct {
    std::string content;
    std::string detail;
  } cases[] = {
      {"  \n ", "Section is empty -- add some content before generating a summary."},
      {"- Heir [hidden]: SECRET-ONE\n  more", "marked hidden"},
  };
  for (const auto& c : cases) {
    auto reply = post("/api/ai/generate-section-summary", {{"section_heading", "Notes"}, {"section_content", c.content}});
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(contains(reply.detail(), c.detail)) << reply.detail();
  }
  // A refusal must come before the provider is asked, so one request from either case fails the
  // test.
  EXPECT_TRUE(fake.received("chat").empty());
}

TEST_F(ProfileAiApi, FullSummaryFoldsInTheRelationshipsThatMentionTheCharacter) {
  // The relationship is titled with "Kael" alone while the request names "Kael Ardent", so the
  // match cannot depend on the full name.
  create_profile("relationship", "Kael & Sera", [](json& p) {
    p["sections"]["overview"]["content"] = "Old comrades who no longer trust each other.";
    // The section is prose with a hidden trait line typed into it: the debt must go, while the
    // sentence after the "## Later" heading must still be folded in.
    p["sections"]["hidden_tensions"]["content"] = "- Debt [hidden]: SECRET-DEBT Sera owes Dren.\n## Later\nShe hides it.";
  });
  // Kael is absent from this title and appears only in the overview, so the stored text has to be
  // searched as well as the name.
  create_profile("relationship", "Dren and the Council", [](json& p) {
    p["sections"]["overview"]["content"] = "Kael reports to him.";
  });
  // Mentions Kael nowhere, and shows that relationships are selected rather than all folded in.
  create_profile("relationship", "Mara & Tove", [](json& p) { p["sections"]["overview"]["content"] = "Sisters."; });
  fake.reply("Kael Ardent is a patient strategist.");

  auto reply = post("/api/ai/generate-full-summary",
                    {{"profile_content", "Profile: Kael Ardent (character)\nRole: protagonist\n\n## Overview\nA soldier.\n"}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["full_summary"], "Kael Ardent is a patient strategist.");
  // "Dren and the Council" comes first although it was saved second, so the sources are not listed
  // in the order they were created.
  EXPECT_EQ(reply.body["relationship_sources_used"], json({"Dren and the Council", "Kael & Sera"}));
  const std::string user = message(fake.received("chat")[0], "user");
  for (const char* part : {"<<<PROFILE\nProfile: Kael Ardent (character)", "Old comrades who no longer trust each other.",
                           "Kael reports to him.", "She hides it."})
    EXPECT_TRUE(contains(user, part)) << part << "\n" << user;
  EXPECT_FALSE(contains(user, "Sisters."));
  EXPECT_FALSE(contains(user, "SECRET-DEBT"));
  EXPECT_TRUE(contains(message(fake.received("chat")[0], "system"), "fold their dynamics"));

  // Other types fold in nothing.
  fake.reply("A harbour.");
  // The name contains "Kael" and the matching relationships are still on disk, so only the type
  // can explain the empty list.
  auto harbour = post("/api/ai/generate-full-summary",
                      {{"profile_type", "location"}, {"profile_name", "Kael's Harbour"}, {"profile_content", "Profile: x"}});
  EXPECT_EQ(harbour.body["relationship_sources_used"], json::array());
}

TEST_F(ProfileAiApi, AuditFlagsReferToTheTraitsSent) {
  // The indexes count from 1. Flag 1 is Whistles, with "Present" lowered to "present"; flag 2
  // suggests the level Scar already has and is dropped; flag 3 keeps its reason but loses the
  // unknown level; 9 lies beyond the three traits and is dropped; the last flag has no index and
  // is matched by its trait name.
  fake.reply(R"({"flags": [
      {"index": 1, "suggested_importance": "Present", "reason": "A habit, not an identity."},
      {"index": 2, "suggested_importance": "background", "reason": "Same level: not a mismatch."},
      {"index": 3, "suggested_importance": "urgent", "reason": "Unknown level."},
      {"index": 9, "suggested_importance": "core", "reason": "No such trait."},
      {"trait": "Scar", "suggested_importance": "core", "reason": "Named instead of numbered."}]})");
  auto reply = post("/api/ai/audit-importance",
                    {{"trait_blocks",
                      {{{"trait", "Whistles"}, {"description", "Tunelessly."}, {"importance", "core"}, {"section_heading", "Voice Notes"}},
                       {{"trait", "Scar"}, {"description", "On the jaw."}, {"importance", "background"}, {"section_heading", "Physical Traits"}},
                       {{"trait", "Limp"}, {"description", "Left leg."}, {"importance", "present"}, {"section_heading", "Physical Traits"}}}}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  // The flags keep the order of the model's reply, not that of the traits: Limp, the third trait,
  // comes before Scar, the second. The current importance is taken from the traits sent, since the
  // reply does not carry it.
  EXPECT_EQ(reply.body["flags"],
            json::parse(R"([
      {"trait": "Whistles", "current_importance": "core", "suggested_importance": "present", "reason": "A habit, not an identity."},
      {"trait": "Limp", "current_importance": "present", "suggested_importance": "", "reason": "Unknown level."},
      {"trait": "Scar", "current_importance": "background", "suggested_importance": "core", "reason": "Named instead of numbered."}])"));
  const std::string user = message(fake.received("chat")[0], "user");
  // The prompt numbers the traits from 1, the same numbering the reply's indexes are read by;
  // changing one without the other would attach flags to the wrong traits.
  EXPECT_TRUE(contains(user, "1. Voice Notes -- Whistles [core]\n   Tunelessly.")) << user;
}

// An empty list and a list with only a hidden trait end alike, with no flags and no request.
// Nothing is scripted on the fake because nothing should ask for it.
TEST_F(ProfileAiApi, AuditWithNothingToReviewAsksNobody) {
  auto none = post("/api/ai/audit-importance", {{"trait_blocks", json::array()}});
  EXPECT_EQ(none.status, 200);
  EXPECT_EQ(none.body["flags"], json::array());
  auto hidden_only = post("/api/ai/audit-importance",
                          {{"trait_blocks", {{{"trait", "Heir"}, {"description", "SECRET-ONE"}, {"importance", "hidden"}, {"section_heading", "Motivations"}}}}});
  EXPECT_EQ(hidden_only.body["flags"], json::array());
  EXPECT_TRUE(fake.received("chat").empty());
}

TEST_F(ProfileAiApi, TrimAnswersTheShorterText) {
  // The model puts its answer in quotation marks; they must not end up in the trimmed description.
  fake.reply("\"Waits out storms, even at sea.\"");
  auto reply = post("/api/ai/trim-trait", {{"section_heading", "Personality Traits"},
                                           {"trait", "Patient"},
                                           {"description", "He waits, and waits, and waits out any storm, even at sea."},
                                           {"importance", "background"},
                                           {"word_count", 13}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["trimmed"], "Waits out storms, even at sea.");
  const auto sent = fake.received("chat");
  EXPECT_TRUE(contains(message(sent[0], "system"), "Aim for 60 words or fewer."));
  // The length is the caller's word_count, passed on rather than counted again: the description
  // above has twelve words.
  EXPECT_TRUE(contains(message(sent[0], "user"), "Current length: 13 words"));
}

TEST_F(ProfileAiApi, UsagePreviewExplainsTheTrait) {
  fake.reply("When Kael is in a scene, the AI will keep him calm.");
  auto reply = post("/api/ai/generate-usage-preview",
                    {{"section_heading", "Personality Traits"}, {"trait", "Patient"}, {"description", "Waits."}, {"importance", "present"}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["usage_preview"], "When Kael is in a scene, the AI will keep him calm.");
  // The system prompt explains the level that was sent, so the model can describe how a present
  // trait is used.
  EXPECT_TRUE(contains(message(fake.received("chat")[0], "system"), "Present: regular."));
}

TEST_F(ProfileAiApi, HiddenTraitsAreAnsweredLocally) {
  // The capital H checks that the level is recognised whatever its case; a comparison with
  // "hidden" alone would let this trait through to the provider.
  const json hidden = {{"section_heading", "Motivations"}, {"trait", "Heir"}, {"description", "SECRET-ONE"}, {"importance", "Hidden"}};
  auto preview = post("/api/ai/generate-usage-preview", hidden);
  ASSERT_EQ(preview.status, 200) << preview.detail();
  EXPECT_TRUE(contains(preview.body["usage_preview"], "never leaves your machine"));
  // The preview can answer a hidden trait with a fixed explanation and status 200, but a trim has
  // no text to give without the model, so it is refused with 400.
  auto trim = post("/api/ai/trim-trait", hidden);
  EXPECT_EQ(trim.status, 400);
  EXPECT_TRUE(contains(trim.detail(), "never sent to the AI"));
  EXPECT_TRUE(fake.received("chat").empty());
}

/// Every tool, with a hidden trait first, in the middle and last in a section: nothing hidden in
/// any request the provider received.
TEST_F(ProfileAiApi, HiddenTraitsNeverReachTheProvider) {
  // Four traits in all, so 0 is first, 2 is in the middle and 3 is last.
  for (size_t position : {0u, 2u, 3u}) {
    // Forgets the requests of the previous position; otherwise the count below would grow from
    // round to round and the searches would cover old text.
    fake.reset();
    const auto blocks = traits_with_hidden(position);
    profiles::ProfileRecord kael;
    kael.type = "character";
    kael.name = "Kael Ardent";
    profiles::add_missing_sections(kael);
    kael.sections["personality_traits"].trait_blocks = blocks;
    // The prose hides a secret on the indented line as well, so dropping only the line with the
    // label would leak SECRET-TWO.
    kael.sections["notes"].content = "Keep him tired.\n- Plan [hidden]: SECRET-ONE betrayal\n  SECRET-TWO";

    std::string section;
    // The section is put together as a caller would send it, hidden trait included, which leaves
    // the filtering entirely to the backend.
    for (const auto& block : blocks) section += (section.empty() ? "" : "\n") + trait_line(block);
    json audit = json::array();
    for (const auto& block : blocks)
      audit.push_back({{"trait", block.trait}, {"description", block.description},
                       {"importance", block.importance}, {"section_heading", "Personality Traits"}});

    fake.reply("Summary.");
    EXPECT_EQ(post("/api/ai/generate-section-summary", {{"section_heading", "Personality Traits"}, {"section_content", section}}).status, 200);
    fake.reply("Full.");
    EXPECT_EQ(post("/api/ai/generate-full-summary", {{"profile_content", render_context_text(kael)}}).status, 200);
    fake.reply(R"({"flags": []})");
    EXPECT_EQ(post("/api/ai/audit-importance", {{"trait_blocks", audit}}).status, 200);
    // These two tools take one trait at a time, so here the hidden trait is a whole request to be
    // held back, not a part to be cut out of a larger text.
    for (const auto& block : blocks) {
      const json trait = {{"section_heading", "Personality Traits"}, {"trait", block.trait},
                          {"description", block.description}, {"importance", block.importance}};
      fake.reply("Trimmed.");
      // The status is left unchecked because it differs within the loop: the hidden trait is
      // refused with 400, while its preview still answers 200.
      post("/api/ai/trim-trait", trait);
      fake.reply("Preview.");
      EXPECT_EQ(post("/api/ai/generate-usage-preview", trait).status, 200);
    }

    const std::string sent = sent_text();
    // Three tools run once and two run for each of the three visible traits, 3 + 2 * 3 = 9
    // requests. If the hidden trait were sent to both of the latter, there would be 11.
    EXPECT_EQ(fake.received("chat").size(), 3u + 2u * 3u) << "position " << position;
    for (const char* secret : kSecrets) EXPECT_FALSE(contains(sent, secret)) << secret << " at position " << position;
    for (const char* shown : kVisible) EXPECT_TRUE(contains(sent, shown)) << shown << " at position " << position;
    // Guards against a filter that drops the whole notes section to get rid of the hidden line in
    // it.
    EXPECT_TRUE(contains(sent, "Keep him tired."));
  }
}

TEST_F(ProfileAiApi, BadInputIsRefusedBeforeAnyCall) {
  const struct {
    const char* what;
    std::string path;
    // Most rows start from body() and add one defect, so that the defect alone can cause the
    // refusal.
    json body;
    // The rows show the rule: 422 for a field that is missing or has the wrong JSON type, 400 for
    // a well-formed value that is not accepted, such as the level "urgent" or a blank description,
    // and 404 for a project path that leads nowhere.
    int status;
    // A fragment of the message, usually the field at fault. List entries are named from zero, so
    // the first block is trait_blocks[0], unlike the audit prompt, which counts from 1.
    std::string detail;
  } cases[] = {
      {"no profile name", "/api/ai/generate-section-summary", {{"profile_type", "character"}, {"section_heading", "x"}, {"section_content", "y"}}, 422, "'profile_name'"},
      {"a type outside the table", "/api/ai/generate-section-summary", body({{"profile_type", "villain"}, {"section_heading", "x"}, {"section_content", "y"}}), 400, "not a profile type"},
      {"a heading that is a number", "/api/ai/generate-section-summary", body({{"section_heading", 3}, {"section_content", "y"}}), 422, "'section_heading'"},
      {"a project that is not one", "/api/ai/generate-full-summary", body({{"project_path", "/nowhere/at/all"}, {"profile_content", "x"}}), 404, ""},
      {"no profile content", "/api/ai/generate-full-summary", body(json::object()), 422, "'profile_content'"},
      {"trait blocks that are not a list", "/api/ai/audit-importance", body({{"trait_blocks", "x"}}), 422, "'trait_blocks'"},
      {"a trait block without a heading", "/api/ai/audit-importance", body({{"trait_blocks", {{{"trait", "a"}, {"description", "b"}, {"importance", "core"}}}}}), 422, "trait_blocks[0]"},
      {"an unknown importance", "/api/ai/audit-importance", body({{"trait_blocks", {{{"trait", "a"}, {"description", "b"}, {"importance", "urgent"}, {"section_heading", "c"}}}}}), 400, "not an importance level"},
      {"a blank description to trim", "/api/ai/trim-trait", body({{"section_heading", "a"}, {"trait", "b"}, {"description", " "}, {"importance", "core"}}), 400, "description first"},
      {"a word count that is text", "/api/ai/trim-trait", body({{"section_heading", "a"}, {"trait", "b"}, {"description", "c"}, {"importance", "core"}, {"word_count", "9"}}), 422, "'word_count'"},
      {"a preview without importance", "/api/ai/generate-usage-preview", body({{"section_heading", "a"}, {"trait", "b"}, {"description", "c"}}), 422, "'importance'"},
  };
  for (const auto& c : cases) {
    // Posts through the service itself, because the fixture's post() would merge the defaults in
    // again and supply the missing profile name.
    auto reply = service.post(c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    EXPECT_TRUE(contains(reply.detail(), c.detail)) << c.what << ": " << reply.detail();
  }
  // Checked once after all rows, since one request from any of them is enough to fail it.
  EXPECT_TRUE(fake.received("chat").empty());
}

}  // namespace
}  // namespace tessaly::testing
