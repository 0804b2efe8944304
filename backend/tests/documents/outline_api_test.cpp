// The planning form over notes/outline.md: a load and an unchanged save leave the file byte for
// byte; an edit rewrites only what it touched and keeps the author's own header keys.
#include "support/project_fixture.hpp"

#include "projects/scaffolds.hpp"

namespace tessaly::testing {
namespace {

// Drives the outline endpoints over HTTP while the tests read and write the file directly, so both
// the form and the bytes on disk can be checked. A test seeds the file, loads it as a form,
// changes the form and saves it. The helpers share no state but the project folder, so each
// edited() call starts from the text it is given.
class OutlineApi : public ProjectTest {
 protected:
  fs::path outline() const { return root / "notes" / "outline.md"; }

  Reply load() { return service.get("/api/documents/outline", {{"folder_path", root.string()}}); }

  // The form is taken by value, so adding the folder path leaves the caller's copy as it was.
  Reply save(json form) {
    form["folder_path"] = root.string();
    return service.post("/api/documents/outline", form);
  }

  /// Loads the outline and saves the reply as it came.
  void round_trip() {
    // A failed ASSERT leaves only this helper, not the test that called it. The caller still goes
    // on to its own checks, with the failure already recorded.
    auto loaded = load();
    ASSERT_EQ(loaded.status, 200) << loaded.detail();
    auto saved = save(loaded.body);
    ASSERT_EQ(saved.status, 200) << saved.detail();
  }

  /// Loads, lets `edit` change the form, saves; returns the file afterwards.
  template <typename Edit>
  std::string edited(const std::string& text, Edit edit) {
    // Overwrites whatever an earlier call left, so one test can run several independent edits from
    // the same starting text.
    write_text(outline(), text);
    auto loaded = load();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a string.
    EXPECT_EQ(loaded.status, 200) << loaded.detail();
    json form = loaded.body;
    edit(form);
    auto saved = save(form);
    EXPECT_EQ(saved.status, 200) << saved.detail();
    return read_text(outline());
  }
};

TEST_F(OutlineApi, UnchangedFormLeavesEveryOutlineByteForByte) {
  std::vector<std::pair<std::string, std::string>> outlines;
  for (const auto& type : projects::story_types())
    outlines.emplace_back(type, projects::outline_scaffold(type));
  // Shapes that a parse and rewrite would tend to normalise: line endings, blank runs, missing
  // final newlines, YAML comments and flow lists. Others test where a part begins, such as a
  // heading inside a code fence or a header that is never closed. Adding a shape here is enough to
  // have it checked.
  const std::pair<const char*, const char*> odd[] = {
      {"no header", "# Outline\n\nJust notes.\n\n## One\ntext\n"},
      {"no sections", "---\ntarget_word_count: 1000\n---\n# Outline\n\nNothing here yet.\n"},
      {"empty file", ""},
      {"header only, no final newline", "---\ntarget_word_count: 5\n---"},
      {"CRLF", "---\r\ntarget_word_count: 800\r\nexpected_characters:\r\n  - Kael\r\n---\r\n"
               "# Outline\r\n\r\n## Premise\r\n\r\nA thief.\r\n\r\n## Theme\r\nTrust.\r\n"},
      {"mixed line endings", "## A\r\none\n\n## B\ntwo\r\n"},
      {"odd spacing", "---\n\n  \n---\n\n\n   ##   Spaced Heading   ##  \n\n\n  body  \n\n\n\n##\n\n"},
      {"fenced heading", "## Real\n```\n## not a section\n```\n\n## Next\nx"},
      {"byte-order mark", "\xEF\xBB\xBF---\ntarget_word_count: 3\n---\n## S\nbody\n"},
      {"unclosed header", "---\ntarget_word_count: 3\n## S\nbody\n"},
      {"own keys and comments",
       "---\n# my plan\ngenre: noir   # dark\ntarget_word_count: 70000\nmood: [grim, wet]\n---\n"},
      {"tabs and trailing blanks", "## T\t\n\tindented\t\n   \n"},
  };
  for (const auto& [name, text] : odd) outlines.emplace_back(name, text);

  for (const auto& [name, text] : outlines) {
    // Names the outline in a failure message, since all of them run through the same lines.
    SCOPED_TRACE(name);
    write_text(outline(), text);
    round_trip();
    EXPECT_EQ(read_text(outline()), text);
  }
}

TEST_F(OutlineApi, LoadsHeaderPreambleAndSections) {
  // The four planning lists cover the accepted shapes: a flow list with a quoted item, a lone
  // value, and two keys that are absent. The lone "Old Gods" loads as a list of one and the absent
  // keys as empty lists, so the form gets an array in every case.
  write_text(outline(),
             "---\ntarget_word_count: 90000\nexpected_characters: [Kael, \"Vire\"]\n"
             "expected_lore: Old Gods\nchapters:\n  - title: One\n    target_words: 3000\n"
             "own_key: kept\n---\n# Outline\n\nIntro.\n\n## Premise\n\n\nA thief.\nLine two.\n\n"
             "## Theme ##\nTrust.\n");
  auto loaded = load();
  ASSERT_EQ(loaded.status, 200) << loaded.detail();
  const json& header = loaded.body["frontmatter"];
  EXPECT_EQ(header["target_word_count"], 90000);
  EXPECT_EQ(header["expected_characters"], json({"Kael", "Vire"}));
  EXPECT_EQ(header["expected_locations"], json::array());
  EXPECT_EQ(header["expected_lore"], json({"Old Gods"}));
  EXPECT_EQ(header["expected_relationships"], json::array());
  EXPECT_EQ(header["chapters"], json::parse(R"([{"title":"One","target_words":3000}])"));
  // The author's own key is kept out of the form, so a save has to take it from the file and can't
  // rely on the form to bring it back.
  EXPECT_FALSE(header.contains("own_key"));
  // The preamble runs from the end of the header to the first section heading and keeps its
  // trailing blank line. Sections are trimmed instead: the blank lines around "A thief.\nLine
  // two." go, and "## Theme ##" loses its closing marks.
  EXPECT_EQ(loaded.body["preamble"], "# Outline\n\nIntro.\n\n");
  EXPECT_EQ(loaded.body["sections"],
            json::parse(R"([{"heading":"Premise","content":"A thief.\nLine two."},
                            {"heading":"Theme","content":"Trust."}])"));
}

TEST_F(OutlineApi, EditsTouchOnlyWhatChanged) {
  // The header mixes a comment line, a trailing comment, a blank line and a flow list, none of
  // which survive if the YAML is parsed and written out again. The expected texts below therefore
  // differ from it only at the edited keys.
  const std::string header =
      "---\n# planning header\ngenre: noir   # dark\ntarget_word_count: 70000\n"
      "expected_characters:\n  - Kael\n\nmood: [grim, wet]\n---\n";
  const std::string body = "# Outline\n\n## Premise\n\nA thief.\n\n## Theme\nTrust.\n";

  std::string target = edited(header + body, [](json& form) {
    form["frontmatter"]["target_word_count"] = 85000;
  });
  EXPECT_EQ(target, "---\n# planning header\ngenre: noir   # dark\ntarget_word_count: 85000\n"
                    "expected_characters:\n  - Kael\n\nmood: [grim, wet]\n---\n" + body);

  // The added names need quotes: bare, "Vire: the Second" would read as a mapping and "true" as a
  // boolean. The existing list grows in place, above the blank line that follows it, while a key
  // the header did not have goes in after the last one.
  std::string names = edited(header + body, [](json& form) {
    form["frontmatter"]["expected_characters"] = {"Kael", "Vire: the Second", "true"};
    form["frontmatter"]["expected_locations"] = {"Harbour"};
  });
  EXPECT_EQ(names, "---\n# planning header\ngenre: noir   # dark\ntarget_word_count: 70000\n"
                   "expected_characters:\n  - Kael\n  - \"Vire: the Second\"\n  - \"true\"\n\n"
                   "mood: [grim, wet]\nexpected_locations:\n  - Harbour\n---\n" + body);

  // Clearing a field keeps its line. The number becomes ~, which is YAML's null, and the list
  // becomes [], since a key with nothing after it would read as null and not as an empty list.
  std::string cleared = edited(header + body, [](json& form) {
    form["frontmatter"]["target_word_count"] = nullptr;
    form["frontmatter"]["expected_characters"] = json::array();
  });
  EXPECT_EQ(cleared, "---\n# planning header\ngenre: noir   # dark\ntarget_word_count: ~\n"
                     "expected_characters: []\n\nmood: [grim, wet]\n---\n" + body);

  // The form holds trimmed content, so the save has to put the new text between the blank lines
  // already in the file. Theme, which has no blank line under its heading, must not gain one.
  std::string section = edited(header + body, [](json& form) {
    form["sections"][0]["content"] = "A thief.\nWho steals time.";
  });
  EXPECT_EQ(section, header + "# Outline\n\n## Premise\n\nA thief.\nWho steals time.\n\n## Theme\nTrust.\n");
}

TEST_F(OutlineApi, EditsKeepTheFileLineEndings) {
  std::string crlf = edited("---\r\ntarget_word_count: 1\r\n---\r\n## A\r\n\r\nold\r\n\r\n## B\r\nb\r\n",
                            [](json& form) {
                              form["frontmatter"]["expected_lore"] = {"Tides"};
                              // The form's text uses bare \n, but the file uses \r\n, so
                              // "new\nlines" has to land as "new\r\nlines". The list lines added
                              // to the header follow the same rule.
                              form["sections"][0]["content"] = "new\nlines";
                            });
  EXPECT_EQ(crlf, "---\r\ntarget_word_count: 1\r\nexpected_lore:\r\n  - Tides\r\n---\r\n"
                  "## A\r\n\r\nnew\r\nlines\r\n\r\n## B\r\nb\r\n");
}

TEST_F(OutlineApi, AnOutlineWithoutHeaderGetsOneOnlyWhenAFieldIsSet) {
  // Loading a file with no header still gives a form with planning fields, all of them unset.
  // Saving those unset fields must not add an empty header, while setting one field adds a header
  // with that key alone and leaves the body below it as it was.
  const std::string plain = "# Outline\n\n## One\ntext\n";
  EXPECT_EQ(edited(plain, [](json&) {}), plain);
  EXPECT_EQ(edited(plain, [](json& form) { form["frontmatter"]["target_word_count"] = 5000; }),
            "---\ntarget_word_count: 5000\n---\n" + plain);
}

TEST_F(OutlineApi, AHeaderWrittenInFlowStyleIsRewrittenWholeKeepingOwnKeys) {
  // Here all keys sit on one line inside braces, so there is no line per key to replace. The
  // header is written anew in block style, which turns own: [a, b] into a two-item list but loses
  // none of its data.
  std::string out = edited("---\n{target_word_count: 10, own: [a, b]}\n---\n## S\nx\n",
                           [](json& form) { form["frontmatter"]["target_word_count"] = 20; });
  EXPECT_EQ(out, "---\ntarget_word_count: 20\nown:\n  - a\n  - b\n---\n## S\nx\n");
}

TEST_F(OutlineApi, ChapterPlanGoesBackAsLoaded) {
  std::string text = projects::outline_scaffold("novel");
  // The returned text is ignored on purpose: the check is that the three nested chapter entries
  // still load after a save that changed another key.
  edited(text, [](json& form) { form["frontmatter"]["target_word_count"] = 1; });
  auto reloaded = load();
  EXPECT_EQ(reloaded.body["frontmatter"]["chapters"].size(), 3u);
  EXPECT_EQ(reloaded.body["frontmatter"]["chapters"][0]["title"], "Chapter 1: The Ordinary World");
}

TEST_F(OutlineApi, MissingOutlineLoadsEmptyAndSaveCreatesIt) {
  // fs::remove returns false for a file that isn't there, so this step holds whether or not the
  // project starts with an outline.
  fs::remove(outline());
  auto loaded = load();
  ASSERT_EQ(loaded.status, 200) << loaded.detail();
  // A missing outline is a normal state with status 200, and the exists flag is what tells it from
  // an empty file.
  EXPECT_EQ(loaded.body["exists"], false);
  EXPECT_EQ(loaded.body["sections"], json::array());
  EXPECT_EQ(loaded.body["frontmatter"]["target_word_count"], nullptr);
  json form = loaded.body;
  // The loaded form is sent back with its unset fields, so the new file begins with the section
  // and has no header. The save supplies the blank line under the heading and the final newline.
  form["sections"] = json::parse(R"([{"heading":"Premise","content":"A thief."}])");
  ASSERT_EQ(save(form).status, 200);
  EXPECT_EQ(read_text(outline()), "## Premise\n\nA thief.\n");
}

TEST_F(OutlineApi, AnUnreadableHeaderIsReportedAndNeverOverwritten) {
  const std::string broken = "---\ntarget_word_count: [1\nexpected: x\n---\n## S\nx\n";
  // The first header is not valid YAML, because its bracket never closes. The second is valid but
  // holds a list where keys are needed. Both must be refused, since a save could not tell which of
  // the author's lines to keep.
  for (const std::string& text : {broken, std::string("---\n- a list\n---\n")}) {
    write_text(outline(), text);
    auto loaded = load();
    EXPECT_EQ(loaded.status, 422);
    EXPECT_NE(loaded.detail().find("raw view"), std::string::npos) << loaded.detail();
    // Built by hand because the failed load returned no form. It sets a field and has no sections,
    // so accepting it would have replaced the file's contents.
    auto saved = save(json::parse(
        R"({"frontmatter":{"target_word_count":1},"preamble":"","sections":[]})"));
    EXPECT_EQ(saved.status, 422);
    EXPECT_EQ(read_text(outline()), text);
  }
}

TEST_F(OutlineApi, BadFormsAreRefusedAndChangeNothing) {
  write_text(outline(), "## S\nx\n");
  // Covers the project's files, not just the outline, and is compared once after the loop, so a
  // write by any of the bad forms would show.
  auto before = disk();
  // Each body breaks one rule: a missing part, a part of the wrong JSON type, a section without
  // content, a word count that is text, fractional or negative, or a list item that isn't text.
  // The last has a line break in a heading, which would spill its second half into the section's
  // body once written.
  const char* bodies[] = {
      R"({"preamble":"","sections":[]})",
      R"({"frontmatter":[],"preamble":"","sections":[]})",
      R"({"frontmatter":{},"sections":[]})",
      R"({"frontmatter":{},"preamble":"","sections":{}})",
      R"({"frontmatter":{},"preamble":"","sections":["x"]})",
      R"({"frontmatter":{},"preamble":"","sections":[{"heading":"S"}]})",
      R"({"frontmatter":{"target_word_count":"90000"},"preamble":"","sections":[]})",
      R"({"frontmatter":{"target_word_count":1.5},"preamble":"","sections":[]})",
      R"({"frontmatter":{"target_word_count":-1},"preamble":"","sections":[]})",
      R"({"frontmatter":{"expected_lore":[1]},"preamble":"","sections":[]})",
      R"({"frontmatter":{"chapters":{}},"preamble":"","sections":[]})",
      R"({"frontmatter":{},"preamble":"","sections":[{"heading":"Two\nlines","content":""}]})",
  };
  for (const char* body : bodies) {
    auto reply = save(json::parse(body));
    EXPECT_TRUE(reply.status == 400 || reply.status == 422) << body << " -> " << reply.status;
    EXPECT_FALSE(reply.detail().empty()) << body;
  }
  EXPECT_EQ(disk(), before);
  // The form itself is well formed, so the 404 comes from the folder: one inside a project does
  // not count as the project.
  auto elsewhere = service.post("/api/documents/outline",
                                {{"folder_path", (root / "manuscript").string()},
                                 {"frontmatter", json::object()},
                                 {"preamble", ""},
                                 {"sections", json::array()}});
  EXPECT_EQ(elsewhere.status, 404);
}

// The journal keeps an unsaved form as the text its save would write, without writing it.
TEST_F(OutlineApi, TheTextOfAnEditIsWhatItsSaveWritesAndNothingIsWritten) {
  // The header ends its lines with \n and the body with \r\n, so the preview matches the save only
  // if both choose line endings in the same way.
  const std::string text = "---\ntarget_word_count: 7\nmood: wet\n---\r\n## S\r\nx\r\n";
  write_text(outline(), text);
  auto loaded = load();
  ASSERT_EQ(loaded.status, 200) << loaded.detail();
  json form = loaded.body;
  form["frontmatter"]["target_word_count"] = 9000;
  form["sections"][0]["content"] = "x\ny";
  // The preview is posted without the save helper, so the folder path has to be added here.
  form["folder_path"] = root.string();
  auto preview = service.post("/api/documents/outline/text", form);
  ASSERT_EQ(preview.status, 200) << preview.detail();
  // Must come before the save below, which changes the file; afterwards this could no longer show
  // that the preview wrote nothing.
  EXPECT_EQ(read_text(outline()), text);
  auto saved = save(form);
  ASSERT_EQ(saved.status, 200) << saved.detail();
  EXPECT_EQ(preview.body["text"], read_text(outline()));

  auto bad = service.post("/api/documents/outline/text",
                          {{"folder_path", root.string()}, {"frontmatter", json::array()}});
  EXPECT_TRUE(bad.status == 400 || bad.status == 422) << bad.status;
}

TEST_F(OutlineApi, HeaderValuesThatAreNotPlanningTypesReadAsEmpty) {
  // Text stands where a number belongs, a map where a list does, and a word where the chapter plan
  // does. They load as null or empty lists, which the form sends back. The save must see that as
  // no change and keep the author's values, unlike a null sent over a real number, which is
  // written as ~.
  write_text(outline(), "---\ntarget_word_count: about 90k\nexpected_characters: {a: 1}\n"
                        "chapters: none\n---\n");
  auto loaded = load();
  ASSERT_EQ(loaded.status, 200);
  EXPECT_EQ(loaded.body["frontmatter"]["target_word_count"], nullptr);
  EXPECT_EQ(loaded.body["frontmatter"]["expected_characters"], json::array());
  EXPECT_EQ(loaded.body["frontmatter"]["chapters"], json::array());
  round_trip();
  EXPECT_EQ(read_text(outline()), "---\ntarget_word_count: about 90k\nexpected_characters: {a: 1}\n"
                                  "chapters: none\n---\n");
}

}  // namespace
}  // namespace tessaly::testing
