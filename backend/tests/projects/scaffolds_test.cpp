// Every outline scaffold must load in the planning form: YAML front matter with the planning
// fields, then "## " sections.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "core/error.hpp"
#include "projects/scaffolds.hpp"

namespace tessaly::projects {
namespace {

// One scaffold cut at its closing fence: the parsed YAML between the two "---" lines, and the text
// after them.
struct Split {
  YAML::Node header;
  std::string body;
};

// Offset 4 is the first byte after the opening fence, and close is the newline that ends the last
// header line. For "---\na: 1\n---\n\n## X" close is 8, so the header is "a: 1" and the body
// starts at 13 with "\n## X". The checks are EXPECT because gtest's ASSERT macros need a function
// returning void.
Split split_front_matter(const std::string& text) {
  EXPECT_TRUE(text.starts_with("---\n"));
  size_t close = text.find("\n---\n", 3);
  EXPECT_NE(close, std::string::npos);
  return {YAML::Load(text.substr(4, close - 4)), text.substr(close + 5)};
}

// A heading counts only when a newline comes before it and a space follows its two hashes: "\n##
// A\n### B\n## C" gives 2. A heading on the first byte of the body would be missed.
int count_sections(const std::string& body) {
  int sections = 0;
  for (size_t at = body.find("\n## "); at != std::string::npos; at = body.find("\n## ", at + 1))
    ++sections;
  return sections;
}

TEST(Scaffolds, EveryStoryTypeHasAPlanningHeaderAndSections) {
  struct Range {
    const char* type;
    // Both bounds are inclusive.
    int low, high;
  };
  const Range ranges[] = {{"novel", 50000, 100000},          {"novella", 18000, 40000},
                          {"novelette", 8000, 18000},        {"short_story", 2000, 10000},
                          {"serial_fiction", 10000, 200000}, {"screenplay", 12000, 30000},
                          {"tv_pilot", 4000, 15000}};
  // Only the number of types is compared, so a new story type fails here until it gets a row with
  // its word range.
  ASSERT_EQ(story_types().size(), std::size(ranges));
  for (const auto& range : ranges) {
    SCOPED_TRACE(range.type);
    Split outline = split_front_matter(outline_scaffold(range.type));
    int target = outline.header["target_word_count"].as<int>();
    EXPECT_GE(target, range.low);
    EXPECT_LE(target, range.high);
    for (const char* list :
         {"expected_characters", "expected_locations", "expected_lore", "expected_relationships"}) {
      // A key that is absent or null is not a sequence, so the scaffold has to spell out each of
      // these lists as empty.
      ASSERT_TRUE(outline.header[list].IsSequence()) << list;
      EXPECT_EQ(outline.header[list].size(), 0u) << list;
    }
    const YAML::Node chapters = outline.header["chapters"];
    ASSERT_TRUE(chapters.IsSequence());
    // Without at least one chapter the loop below would pass without checking anything.
    ASSERT_GT(chapters.size(), 0u);
    for (const auto& chapter : chapters) {
      EXPECT_FALSE(chapter["title"].as<std::string>().empty());
      EXPECT_GT(chapter["target_words"].as<int>(), 0);
    }
    EXPECT_GE(count_sections(outline.body), 5);
  }
}

TEST(Scaffolds, DistinctStructuresPerType) {
  EXPECT_NE(outline_scaffold("novel").find("## Act One"), std::string::npos);
  EXPECT_NE(outline_scaffold("novelette").find("## Climax"), std::string::npos);
  // The short story scaffold offers four shapes in one text, so a single call must contain each of
  // these headings.
  for (const char* shape : {"## Seven-Point Structure", "## Three-Act Structure",
                            "## In Medias Res", "## Freytag's Pyramid"})
    EXPECT_NE(outline_scaffold("short_story").find(shape), std::string::npos) << shape;
  EXPECT_NE(outline_scaffold("screenplay").find("Fountain"), std::string::npos);
  EXPECT_NE(outline_scaffold("tv_pilot").find("## Teaser"), std::string::npos);
  EXPECT_NE(outline_scaffold("tv_pilot").find("## Season Arc"), std::string::npos);
  EXPECT_NE(outline_scaffold("serial_fiction").find("Closing hook"), std::string::npos);
  // The style guide is counted whole, without cutting off a header first.
  EXPECT_GE(count_sections(style_guide_scaffold()), 5);
}

TEST(Scaffolds, UnknownTypeIsRefused) {
  EXPECT_THROW(outline_scaffold("limerick"), core::ApiError);
  // The template name is a separate mapping from the scaffold: a short story keeps its own, while
  // a screenplay maps to "novel" although its outline text differs.
  EXPECT_EQ(outline_template_for("short_story"), "short_story");
  EXPECT_EQ(outline_template_for("screenplay"), "novel");
}

}  // namespace
}  // namespace tessaly::projects
