// The prompt layer: hidden traits, templates, chips, system text, and lenient JSON reading.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ai/hidden_traits.hpp"
#include "ai/prompt.hpp"
#include "ai/structured_reply.hpp"

namespace tessaly::ai {
namespace {

TEST(HiddenTraits, AreRemovedInEveryFormTheyTake) {
  struct Case {
    std::string name, input, expected;
  };
  // A hidden entry starts at a list line with [hidden] and a colon, and takes its continuation
  // lines with it. It ends at the next trait line, at the blank line before a heading, or at the
  // end of the text. That blank line is kept, so the voice notes case begins with a newline. Plain
  // list items and blank lines inside a description do not end it, because stopping there would
  // let the rest of the secret through.
  const std::vector<Case> cases = {
      {"trait line of a profile context",
       "Profile: Kael (character)\nRole: unspecified\n\n## Hidden and Foreshadowing Traits\n"
       "- Ember [hidden]: Is the prophesied Ember King.\n- Limp [present]: Favours his left "
       "leg.\n\n",
       "Profile: Kael (character)\nRole: unspecified\n\n## Hidden and Foreshadowing Traits\n"
       "- Limp [present]: Favours his left leg.\n\n"},
      {"a description over several lines ends at the blank line",
       "- Secret [hidden]: Line one of the secret.\nline two of the secret\n\n## Voice Notes\n- "
       "Dry [core]: Dry wit.\n",
       "\n## Voice Notes\n- Dry [core]: Dry wit.\n"},
      {"any letter case and an empty trait name",
       "- [Hidden]: twist\n-  [HIDDEN]: other twist\n- Kind [core]: kind\n",
       "- Kind [core]: kind\n"},
      {"YAML blocks by their own importance only",
       "traits:\n  - trait: Ember\n    description: The Ember King.\n    importance: hidden\n"
       "  - trait: Limp\n    importance: present\n",
       "traits:\n  - trait: Limp\n    importance: present\n"},
      {"a section keeps its other traits when one nested trait is hidden",
       "- key: hidden_and_foreshadowing\n  traits:\n    - trait: Ember\n      importance: "
       "\"hidden\"\n"
       "    - trait: Scar\n      importance: core\n",
       "- key: hidden_and_foreshadowing\n  traits:\n    - trait: Scar\n      importance: core\n"},
      {"prose that merely says hidden is untouched", "She hid the hidden key [under the floor].\n",
       "She hid the hidden key [under the floor].\n"},
      {"a description runs past blank lines and lists to the next trait line",
       "- Secret [hidden]: one\n\nsecond paragraph\n- and a list of it\n- Kind [core]: kind\n",
       "- Kind [core]: kind\n"},
      {"the last entry runs to the end of the field", "## Hidden Traits\n- X [hidden]: a\nb\n",
       "## Hidden Traits\n"},
      {"a trait line needs the colon after its level", "- Note [hidden] for later\n- X [core]: y\n",
       "- Note [hidden] for later\n- X [core]: y\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole text, so the test catches visible lines that vanish as well as hidden
    // ones that stay.
    EXPECT_EQ(strip_hidden_traits(c.input), c.expected);
  }
}

TEST(HiddenTraits, AnyLengthOrShapeOfTextIsReadInOnePass) {
  // One line of a megabyte full of brackets, and thousands of ever deeper list items.
  std::string line = "- Name ";
  // Adds 800,000 bytes of unclosed brackets to a single line. Only the last bracket is closed and
  // followed by a colon, so the line is still a hidden trait. A matcher that starts over at each
  // bracket would take quadratic time here.
  for (int i = 0; i < 100'000; ++i) line += "[hidden ";
  line += "[hidden]: secret\n- Kept [core]: shown\n";
  EXPECT_EQ(strip_hidden_traits(line), "- Kept [core]: shown\n");
  std::string deep;
  // Item i is indented by i blanks, which makes about eight megabytes in total. Tracking nested
  // lists by rescanning or by recursion would suffer here. Nothing is hidden, so the text must
  // come back unchanged.
  for (int i = 0; i < 4000; ++i) deep += std::string(static_cast<size_t>(i), ' ') + "- item\n";
  EXPECT_EQ(strip_hidden_traits(deep), deep);
}

TEST(HiddenTraits, AreDroppedFromStructuredRecords) {
  json profile = {
      {"name", "Kael"},
      {"traits",
       {{{"trait", "Ember"}, {"importance", "hidden"}, {"description", "king"}},
        {{"trait", "Limp"}, {"importance", "present"}, {"description", "- X [hidden]: y\nok"}}}}};
  // This overload edits the record in place. It removes array elements whose importance is hidden,
  // then also cleans the strings inside those that stay.
  strip_hidden_traits(profile);
  ASSERT_EQ(profile["traits"].size(), 1u);
  EXPECT_EQ(profile["traits"][0]["trait"], "Limp");
  // The description of the visible trait starts with a hidden trait line, and "ok" on the next
  // line counts as its continuation, so nothing is left. The field itself remains, as an empty
  // string.
  EXPECT_EQ(profile["traits"][0]["description"], "");
}

TEST(PromptTemplates, FillInsertsValuesOnceAndRefusesUnknownPlaceholders) {
  // The value of x contains {{y}} and comes out literally, although y has a value. Inserted text
  // is not scanned again, so an author's text that contains braces cannot pull in other values.
  EXPECT_EQ(fill("A {{x}} and {{y}}.", {{"x", "{{y}}"}, {"y", "b"}}), "A {{y}} and b.");
  // A missing value or template is a programming mistake, hence logic_error and not an error meant
  // for the author.
  EXPECT_THROW(fill("{{missing}}", {}), std::logic_error);
  EXPECT_THROW(prompt_template("common/no_such_prompt"), std::logic_error);
  EXPECT_NE(prompt_template("common/json_repair").find("valid JSON"), std::string_view::npos);
}

TEST(PromptTemplates, SystemTextCarriesRulesOfTheModeAndTheStory) {
  // The last member is left empty so that the test can check that its label disappears along with
  // the value.
  StoryContext story{"The Ember Road", "novel", "Epic fantasy", "Grim but hopeful", ""};
  std::string mature = system_prompt("Do the task.", "mature", story);
  EXPECT_NE(mature.find("Do the task."), std::string::npos);
  EXPECT_NE(mature.find("Content mode: Mature."), std::string::npos);
  EXPECT_NE(mature.find("- Genre: Epic fantasy\n"), std::string::npos);
  EXPECT_NE(mature.find("- Tone: Grim but hopeful"), std::string::npos);
  EXPECT_EQ(mature.find("Premise"), std::string::npos);  // empty members are left out

  // An unknown mode falls back to the General rules here and does not throw. With no story at all
  // the heading goes too, not only its lines.
  std::string plain = system_prompt("Do the task.", "no-such-mode", StoryContext{});
  EXPECT_NE(plain.find("Content mode: General."), std::string::npos);
  EXPECT_EQ(plain.find("Story context"), std::string::npos);
}

TEST(PromptTemplates, ChipsBecomeLabelledBlocksWithoutHiddenTraits) {
  std::vector<ContextChip> chips = {
      {"character", "Kael",
       "Profile: Kael (character)\n- Ember [hidden]: The Ember King.\n- Limp [present]: limps\n"},
      {"note", "Outline", "Act one."},
  };
  std::string text = render_context_chips(chips);
  // The name is repeated in the closing line, so the end of each block can be told apart when
  // several chips follow one another. The expected text also shows the hidden line gone from
  // between its neighbours without leaving a blank line.
  EXPECT_NE(
      text.find(
          "--- Character: Kael ---\nProfile: Kael (character)\n- Limp [present]: limps\n--- end of "
          "Character: Kael ---"),
      std::string::npos);
  EXPECT_NE(text.find("--- Note: Outline ---\nAct one.\n"), std::string::npos);
  EXPECT_EQ(text.find("Ember King"), std::string::npos);
  // No chips means no text at all, not an empty frame.
  EXPECT_EQ(render_context_chips({}), "");
}

TEST(PromptTemplates, ChipsAreReadStrictly) {
  // A request without the key is valid and means no chips, whereas a key with the wrong type is
  // refused below.
  EXPECT_TRUE(parse_context_chips(json::object()).empty());
  // The additional include object is tolerated; strictness applies to the fields a chip needs.
  auto chips = parse_context_chips({{"context_chips",
                                     {{{"type", "lore"},
                                       {"name", "Magic"},
                                       {"content", "x"},
                                       {"include", {{"summary", true}}}}}}});
  ASSERT_EQ(chips.size(), 1u);
  EXPECT_EQ(chips[0].name, "Magic");
  EXPECT_ANY_THROW(parse_context_chips({{"context_chips", "nope"}}));
  // A chip with just a type is refused, not filled in with an empty name and content.
  EXPECT_ANY_THROW(parse_context_chips({{"context_chips", {{{"type", "lore"}}}}}));
}

TEST(StructuredReplies, JsonIsFoundWhereverModelsPutIt) {
  struct Case {
    std::string name, text;
    std::optional<json> expected;
  };
  // The search has to respect strings, since the first closing brace in the title case lies inside
  // one. It also has to go on after a failure: {this} looks like an object but does not parse, and
  // the valid one comes later. Truncated JSON gives nullopt and is not completed by guesswork.
  const std::vector<Case> cases = {
      {"bare", R"({"a": 1})", json{{"a", 1}}},
      {"fenced with a language", "Here you go:\n```json\n{\"a\": [1, 2]}\n```\nEnjoy.",
       json{{"a", {1, 2}}}},
      {"fenced without one", "```\n[1, 2]\n```", json{1, 2}},
      {"in prose", "Sure! {\"title\": \"A } in a string\"} Hope that helps.",
       json{{"title", "A } in a string"}}},
      {"after a stray brace", "Note {this} first: {\"ok\": true}", json{{"ok", true}}},
      {"none", "I cannot do that.", std::nullopt},
      {"truncated", "{\"a\": 1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extract_json(c.text), c.expected);
  }
}

TEST(StructuredReplies, AnOuterFenceIsRemovedFromMarkdown) {
  // The newline before the closing fence goes with the fence, while text without a fence keeps its
  // final newline.
  EXPECT_EQ(strip_outer_fence("```markdown\n## Events\n1. x\n```"), "## Events\n1. x");
  EXPECT_EQ(strip_outer_fence("## Events\n"), "## Events\n");
  // This text starts and ends with a fence, but the two belong to different blocks. Removing them
  // would leave the inner fences unpaired, so it stays as it is.
  EXPECT_EQ(strip_outer_fence("```a\nx\n```\ntext\n```b\ny\n```"),
            "```a\nx\n```\ntext\n```b\ny\n```");
}

}  // namespace
}  // namespace tessaly::ai
