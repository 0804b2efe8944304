// Chapter and scene summaries as profiles: the same files the summary views use, never a copy.
#include "profiles_fixture.hpp"

namespace tessaly::testing {
namespace {

// Adds two chapters in a fixed order, so their files are 01-the-gate.md and 02-the-map.md, the
// names the tests use. chapter_summary and scene_summary read through the document routes, so a
// test can write through the profile routes and see the result from the other side.
class SummaryProfilesApi : public ProfilesApi {
 protected:
  void SetUp() override {
    ProfilesApi::SetUp();
    create_chapter("The Gate");
    create_chapter("The Map");
  }
  Reply chapter_summary(const std::string& chapter) {
    return service.get("/api/documents/chapter-summary", {{"folder_path", folder()}, {"chapter_filename", chapter}});
  }
  Reply scene_summary(const std::string& chapter, int index) {
    return service.get("/api/documents/scene-summary",
                       {{"folder_path", folder()}, {"chapter_filename", chapter}, {"index", std::to_string(index)}});
  }
  void store_scene(const std::string& chapter, int index, const std::string& title, const std::string& content) {
    ASSERT_EQ(service.post("/api/documents/scene-summary", {{"folder_path", folder()},
                                                            {"chapter_filename", chapter},
                                                            {"index", index},
                                                            {"title", title},
                                                            {"content", content}})
                  .status,
              200);
  }
};

// Goes back and forth between the two ways into one file: stored through the document route, read
// and changed as a profile, rewritten through the document route, then deleted as a profile. Each
// side must see what the other wrote last.
TEST_F(SummaryProfilesApi, AChapterSummaryIsTheSummaryFileItself) {
  const std::string brief = "## Events\n1. Mara reaches the gate.\n\n## Open threads\n- Who sent the letter?\n";
  ASSERT_EQ(service.post("/api/documents/chapter-summary",
                         {{"folder_path", folder()}, {"chapter_filename", "01-the-gate.md"}, {"content", brief}})
                .status,
            200);
  auto listed = list("chapter_summary");
  // The project has two chapters, but only the one with a stored summary is listed.
  ASSERT_EQ(listed.body.size(), 1u) << listed.body;
  EXPECT_EQ(listed.body[0]["filename"], "01-the-gate.md");
  EXPECT_EQ(listed.body[0]["name"], "The Gate");

  json profile = load("chapter_summary", "01-the-gate.md").body;
  EXPECT_EQ(profile["full_ai_summary"], brief);  // the drafted brief's own headings stay in it
  EXPECT_EQ(profile["sections"].size(), 4u);
  EXPECT_EQ(profile["sections"]["key_events"]["content"], "");

  // Sections written in the profile editor follow the summary in the same file.
  profile["sections"]["key_events"]["content"] = "Mara lies to the guard.";
  profile["sections"]["notes"]["ai_summary"] = "One lie.";
  profile["full_ai_summary"] = brief + "## Key Events\n";  // a line that reads like a section heading
  auto saved = save(profile);
  ASSERT_EQ(saved.status, 200) << saved.detail();
  EXPECT_EQ(stored_record(saved.body), stored_record(profile));
  const std::string stored = chapter_summary("01-the-gate.md").body["content"];
  EXPECT_TRUE(stored.starts_with(brief)) << stored;
  // The summary's own "## Key Events" line is stored with a backslash in front, so reading does
  // not take it for the start of the key_events section. "## Events" in the brief matches no
  // section and stays as typed. Blank lines and the first real section heading follow.
  EXPECT_NE(stored.find("\\## Key Events\n\n\n## Chapter Overview\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("## Key Events\n\nMara lies to the guard.\n"), std::string::npos) << stored;
  EXPECT_EQ(load("chapter_summary", "01-the-gate.md").body, saved.body);

  // An edit in the summary view is what the profile editor shows next.
  ASSERT_EQ(service.post("/api/documents/chapter-summary",
                         {{"folder_path", folder()}, {"chapter_filename", "01-the-gate.md"}, {"content", "Rewritten."}})
                .status,
            200);
  json reread = load("chapter_summary", "01-the-gate.md").body;
  EXPECT_EQ(reread["full_ai_summary"], "Rewritten.");
  // The document route replaced the whole content, so the sections written before are gone as
  // well.
  EXPECT_EQ(reread["sections"]["key_events"]["content"], "");

  EXPECT_EQ(remove("chapter_summary", "01-the-gate.md").status, 200);
  EXPECT_EQ(chapter_summary("01-the-gate.md").body["exists"], false);
  EXPECT_EQ(remove("chapter_summary", "01-the-gate.md").status, 404);
}

TEST_F(SummaryProfilesApi, ASceneSummaryKeepsItsTitleAsTheName) {
  store_scene("02-the-map.md", 2, "The Theft", "Mara takes the map.\n");
  // The empty title makes the profile's name "Scene 1". Stored second but in the earlier chapter,
  // this scene is still listed first.
  store_scene("01-the-gate.md", 1, "", "Arrival.");
  auto listed = list("scene_summary");
  ASSERT_EQ(listed.body.size(), 2u) << listed.body;
  // The file name is the chapter's file name without .md as a folder, then the scene number in two
  // digits.
  EXPECT_EQ(listed.body[0], json({{"filename", "01-the-gate/01.md"}, {"type", "scene_summary"}, {"name", "Scene 1"},
                                  {"role", "The Gate, scene 1"}, {"status", "active"}}));
  EXPECT_EQ(listed.body[1]["filename"], "02-the-map/02.md");
  EXPECT_EQ(listed.body[1]["name"], "The Theft");

  json scene = load("scene_summary", "02-the-map/02.md").body;
  EXPECT_EQ(scene["full_ai_summary"], "Mara takes the map.\n");
  EXPECT_EQ(scene["chapter_filename"], "02-the-map.md");
  EXPECT_EQ(scene["scene_index"], 2);
  scene["name"] = "The Clean Theft";
  scene["sections"]["characters_present"]["content"] = "Mara, the sleeping guard";
  auto saved = save(scene);
  ASSERT_EQ(saved.status, 200) << saved.detail();
  EXPECT_EQ(stored_record(saved.body), stored_record(scene));
  auto stored = scene_summary("02-the-map.md", 2).body;
  EXPECT_EQ(stored["title"], "The Clean Theft");
  // Sections left empty still get their heading, in the order of the template; only Characters
  // Present has text here.
  EXPECT_EQ(stored["content"], "Mara takes the map.\n\n\n## Scene Overview\n\n## Characters Present\n\nMara, the sleeping guard\n\n## Setting\n\n## Notes\n\n");

  auto created = create("scene_summary", "Escape at dawn");
  ASSERT_EQ(created.status, 200) << created.detail();
  EXPECT_EQ(created.body["filename"], "02-the-map/03.md");  // after the last scene of the last chapter
  EXPECT_EQ(scene_summary("02-the-map.md", 3).body["title"], "Escape at dawn");

  EXPECT_EQ(remove("scene_summary", "02-the-map/03.md").status, 200);
  EXPECT_EQ(scene_summary("02-the-map.md", 3).body["exists"], false);
}

// A chapter summary takes its name from a chapter: "the map" is matched to the title without
// regard to letter case, and the profile gets the chapter's spelling and file name.
TEST_F(SummaryProfilesApi, CreatingAChapterSummaryNamesItsChapter) {
  auto created = create("chapter_summary", "the map");
  ASSERT_EQ(created.status, 200) << created.detail();
  EXPECT_EQ(created.body["filename"], "02-the-map.md");
  EXPECT_EQ(created.body["name"], "The Map");
  EXPECT_EQ(chapter_summary("02-the-map.md").body["exists"], true);
  // A chapter has one summary, so a second create is a 409 conflict and not a new file ending in
  // -2 as for the story types.
  EXPECT_EQ(create("chapter_summary", "The Map").status, 409);
  auto unknown = create("chapter_summary", "No Such Chapter");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_NE(unknown.detail().find("No chapter is titled"), std::string::npos);
}

// A scene summary name must be one chapter folder and a scene number from 1 up. "01-the-gate/x.md"
// has no number, "01-the-gate/0.md" is below the first scene, and "a/b/01.md" is a level too deep.
TEST_F(SummaryProfilesApi, BadSummaryNamesAreRefused) {
  const auto before = disk();
  for (const char* filename : {"../01-the-gate.md", "01-the-gate", "01-the-gate/x.md", "01-the-gate/0.md",
                               "../../x/01.md", "a/b/01.md", "/01.md"}) {
    EXPECT_EQ(load("scene_summary", filename).status, 400) << filename;
    EXPECT_EQ(remove("scene_summary", filename).status, 400) << filename;
  }
  for (const char* filename : {"../manuscript/01-the-gate.md", "01-the-gate.txt", "sub/01-the-gate.md"})
    EXPECT_EQ(load("chapter_summary", filename).status, 400) << filename;
  // A well-formed name with no chapter behind it gives 404 instead.
  EXPECT_EQ(load("chapter_summary", "03-missing.md").status, 404);
  EXPECT_EQ(disk(), before);
}

}  // namespace
}  // namespace tessaly::testing
