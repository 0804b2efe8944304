// Dividing chapters into scenes: the pure split on edge shapes, and the endpoint's confinement.
#include "support/project_fixture.hpp"

#include "documents/scene_split.hpp"

namespace tessaly::testing {
namespace {

using documents::split_scenes;

// Reduces a split to its texts so a case can be compared with a plain list of strings; titles and
// indexes are checked separately.
std::vector<std::string> scene_texts(const documents::SceneSplit& split) {
  std::vector<std::string> out;
  for (const auto& scene : split.scenes) out.push_back(scene.text);
  return out;
}

TEST(SceneSplit, EdgeShapes) {
  struct Case {
    const char* name;
    std::string chapter;
    int hr_count;
    std::vector<std::string> scenes;
  };
  // A break is a line of three or more dashes or three or more stars, indented or not, outside a
  // code fence. hr_count counts break lines, not scenes: "break at start and end" has 3 breaks but
  // 2 scenes, because the empty pieces are dropped. The chapter's own # title is left out of the
  // first scene, so a chapter with only a title has none.
  const Case cases[] = {
      {"no breaks", "# Title\n\nOne.\nTwo.\n", 0, {"One.\nTwo."}},
      {"empty chapter", "", 0, {}},
      {"title only", "# Title\n", 0, {}},
      {"two scenes", "A\n\n---\n\nB\n", 1, {"A", "B"}},
      {"stars and long rules", "A\n***\nB\n  ------  \nC", 2, {"A", "B", "C"}},
      {"break at start and end", "# T\n---\nA\n---\nB\n---\n", 3, {"A", "B"}},
      {"breaks in a row", "A\n---\n\n---\nB", 2, {"A", "B"}},
      {"spaced dashes are no break", "A\n- - -\nB", 0, {"A\n- - -\nB"}},
      {"two dashes are no break", "A\n--\nB", 0, {"A\n--\nB"}},
      {"mixed marks are no break", "A\n-*-\nB", 0, {"A\n-*-\nB"}},
      {"break inside a code fence", "A\n```\n---\n```\nB\n---\nC", 1, {"A\n```\n---\n```\nB", "C"}},
      {"tilde fence", "A\n~~~\n***\n~~~\n", 0, {"A\n~~~\n***\n~~~"}},
      {"windows line ends", "A\r\n---\r\nB\r\n", 1, {"A", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto split = split_scenes(c.chapter);
    EXPECT_EQ(split.hr_count, c.hr_count);
    EXPECT_EQ(scene_texts(split), c.scenes);
    for (size_t i = 0; i < split.scenes.size(); ++i)
      EXPECT_EQ(split.scenes[i].index, static_cast<int>(i) + 1);
  }
}

TEST(SceneSplit, TitlesComeFromASceneHeadingElseItsOpeningWords) {
  auto split = split_scenes(
      "# Chapter Title\n\nMara ran **down** the long hall toward the gate.\n\n---\n\n## The "
      "Ambush\n\nArrows.\n"
      "\n---\n\nShort one.\n");
  ASSERT_EQ(split.scenes.size(), 3u);
  // The opening is cut after six words and marked with an ellipsis, and the bold marks around
  // "down" are removed. The third scene has only two words, so it is used whole with no ellipsis.
  EXPECT_EQ(split.scenes[0].title, "Mara ran down the long hall…");  // not the chapter's title
  EXPECT_EQ(split.scenes[1].title, "The Ambush");
  // A scene's own heading supplies the title and also stays in the text, unlike the chapter's
  // heading above the first scene.
  EXPECT_EQ(split.scenes[1].text, "## The Ambush\n\nArrows.");
  EXPECT_EQ(split.scenes[2].title, "Short one.");
}

using SplitApi = ProjectTest;

TEST_F(SplitApi, SplitsTheStoredChapter) {
  create_chapter("One");
  // Fixes the chapter's text at the very path the request names, so the result depends only on
  // these lines.
  write_text(manuscript() / "01-one.md", "# One\n\nA\n\n---\n\nB\n");
  auto reply = service.post(
      "/api/ai/split-chapter-scenes",
      {{"project_path", root.string()}, {"chapter_path", (manuscript() / "01-one.md").string()}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(reply.body["hr_count"], 1);
  ASSERT_EQ(reply.body["scenes"].size(), 2u);
  // Compares the whole object, so an extra or renamed field would fail. Title and text are both
  // "B" because the scene is a single word.
  EXPECT_EQ(reply.body["scenes"][1], json({{"index", 2}, {"title", "B"}, {"text", "B"}}));
}

TEST_F(SplitApi, ChapterPathMustLieInTheManuscript) {
  // These three files really exist and hold a break, so their 400 can only come from where they
  // lie and not from a failed read.
  write_text(service_home() / "elsewhere.md", "A\n---\nB");
  write_text(root / "notes" / "n.md", "A\n---\nB");
  write_text(manuscript() / "sub" / "deep.md", "A\n---\nB");
  // The second path starts with the manuscript folder but leaves it through "..", so comparing the
  // start of the string would not be enough. A subfolder is refused as well: a chapter must lie
  // directly in the manuscript. Only a path that passes those rules and has no file gets 404.
  const std::pair<std::string, int> cases[] = {
      {(service_home() / "elsewhere.md").string(), 400},
      {(manuscript() / ".." / "notes" / "n.md").string(), 400},
      {(root / "notes" / "n.md").string(), 400},
      {"manuscript/01-one.md", 400},
      {(manuscript() / "sub" / "deep.md").string(), 400},
      {(manuscript() / "missing.md").string(), 404},
  };
  for (const auto& [path, status] : cases) {
    auto reply = service.post("/api/ai/split-chapter-scenes",
                              {{"project_path", root.string()}, {"chapter_path", path}});
    EXPECT_EQ(reply.status, status) << path;
    EXPECT_FALSE(reply.detail().empty());
  }
  EXPECT_EQ(service.post("/api/ai/split-chapter-scenes", {{"project_path", root.string()}}).status,
            422);
}

}  // namespace
}  // namespace tessaly::testing
