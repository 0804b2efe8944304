// Profile files: what the author sees on disk, the exact round trip of awkward values, hand-written
// files, and files that are not profiles.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "profiles/profile_file.hpp"
#include "profiles/section_text.hpp"

namespace tessaly::profiles {
namespace {

// Returns a reference to the type itself, not a copy, so callers may take its address. The pointer
// is used without a check: the tests rest on "character" being a known type.
const ProfileType& character() { return *find_type("character"); }

TraitBlock block(std::string id, std::string trait, std::string description, std::string importance) {
  return {std::move(id), std::move(trait), std::move(description), std::move(importance)};
}

// The base record of these tests. It leaves the status unset, and the expected "active" in the
// written file comes from the record's default.
ProfileRecord kael() {
  ProfileRecord record;
  record.filename = "kael.md";
  record.type = "character";
  record.name = "Kael";
  record.role = "protagonist";
  record.tags = {"strategist", "guarded"};
  record.sections["overview"].content = "A soldier who plans three moves ahead.";
  record.sections["physical_traits"].trait_blocks = {
      block("id-1", "Height", "Tall and broad-shouldered.", "core"),
      block("id-2", "Scar", "A thin scar along the jaw.", "background")};
  record.sections["physical_traits"].ai_summary = "Tall, scarred.";
  record.full_ai_summary = "Kael is a careful strategist.";
  // The reader gives a record every section of the template, even those the file does not mention.
  // Without the same filling here, a record that was read back could differ from this one merely
  // by its empty sections.
  add_missing_sections(record);
  return record;
}

// Type and file name are handed to the reader beside the text, so both are taken from the record
// that was written; another type would bring another set of template sections.
ProfileRecord round_trip(const ProfileRecord& record) {
  return read_profile_file(write_profile_file(record), *find_type(record.type), record.filename);
}

TEST(ProfileFile, IsMarkdownAnAuthorCanRead) {
  const std::string file = write_profile_file(kael());
  EXPECT_TRUE(file.starts_with("---\nname: \"Kael\"\nrole: \"protagonist\"\nstatus: \"active\"\n"))
      << file;
  // The pieces include the blank lines around headings, so a change of spacing fails as well. The
  // third one shows that an empty section still gets its heading: Notes is followed directly by
  // the full summary.
  for (const char* part :
       {"\n## Overview\n\nA soldier who plans three moves ahead.\n\n## Physical Traits\n\n",
        "- Height [core]: Tall and broad-shouldered.\n- Scar [background]: A thin scar along the jaw.\n\n"
        "### AI Summary\n\nTall, scarred.\n\n## Personality Traits\n",
        "\n## Notes\n\n# Full AI Summary\n\nKael is a careful strategist.\n"})
    EXPECT_NE(file.find(part), std::string::npos) << part << "\nin:\n" << file;
  // Headings in template order, the full summary last.
  const char* headings[] = {"## Overview", "## Physical Traits", "## Personality Traits",
                            "## Motivations", "## Voice Notes", "## Hidden and Foreshadowing Traits",
                            "## Relationships Overview", "## Notes", "# Full AI Summary"};
  // Each search starts behind the start of the heading found before, so a heading that is present
  // but out of order is not found. Moving on by one character, not by the whole match, leaves the
  // line break after a heading free to serve as the one before the next.
  size_t at = 0;
  for (const char* heading : headings) {
    size_t found = file.find(std::string("\n") + heading + "\n", at);
    ASSERT_NE(found, std::string::npos) << heading;
    at = found + 1;
  }
}

// One awkward value: `change` edits a fresh copy of the base record in place, and `what` is turned
// into the name of the test.
struct NastyCase {
  const char* what;
  std::function<void(ProfileRecord&)> change;
};

class NastyValues : public ::testing::TestWithParam<NastyCase> {};

// Two checks, since either could hold alone. The record read back must equal the one written, and
// writing it again must give the same bytes, so that loading and saving an untouched profile does
// not alter its file.
TEST_P(NastyValues, ComeBackExactly) {
  ProfileRecord record = kael();
  GetParam().change(record);
  add_missing_sections(record);
  const ProfileRecord back = round_trip(record);
  EXPECT_EQ(to_json(back), to_json(record)) << write_profile_file(record);
  EXPECT_EQ(write_profile_file(back), write_profile_file(record));
}

// `sections` is a map and this inserts a missing key, but `kael()` has already filled in the
// template's sections, so the cases below work on an existing one.
ProfileSection& traits(ProfileRecord& r) { return r.sections["personality_traits"]; }

INSTANTIATE_TEST_SUITE_P(
    ProfileFile, NastyValues,
    ::testing::Values(
        NastyCase{"multi-line description",
                  [](auto& r) {
                    // The blank line in the middle belongs to the description and must not end the
                    // trait.
                    traits(r).trait_blocks = {block("a", "Temper", "Slow to anger.\nThen cold.\n\nNever loud.", "present")};
                  }},
        NastyCase{"descriptions with edge line breaks and indents",
                  [](auto& r) {
                    // Each block tries one edge: a line break at the end, blank lines at the
                    // start, indents that are part of the text, nothing at all, several trailing
                    // breaks, and blanks only. Trimming at either end would pass most other cases
                    // but lose data here.
                    traits(r).trait_blocks = {block("a", "One", "ends with a newline\n", "core"),
                                              block("b", "Two", "\n\nstarts with blank lines", "present"),
                                              block("c", "Three", "  indented start\n    deeper\n", "background"),
                                              block("d", "Four", "", "contextual"),
                                              block("e", "Five", "x\n\n\n", "hidden"),
                                              block("f", "Six", " \n \t", "core")};
                  }},
        NastyCase{"colons and brackets",
                  [](auto& r) {
                    // Names and descriptions that contain the trait syntax itself. Written without
                    // any escape, the second would be "- odd [core]: name [core]: - Fake [hidden]:
                    // inside a description", and a reader that stops at the first level would take
                    // the name to be "odd". The third does the same with backslashes, so an escape
                    // character in the data must survive too.
                    traits(r).trait_blocks = {
                        block("a", "Scar: left [cheek]", "Note [core]: not a level; ratio 3:2 [sic]", "present"),
                        block("b", "odd [core]: name", "- Fake [hidden]: inside a description", "core"),
                        block("c", "C:\\path\\[x] \\", "back\\slash", "background")};
                  }},
        NastyCase{"a trait with an empty name", [](auto& r) {
                    // An empty name and a name of one blank are different values and must stay
                    // different.
                    traits(r).trait_blocks = {block("a", "", "nameless", "core"), block("b", " ", "", "present")};
                  }},
        NastyCase{"marker lines inside prose",
                  [](auto& r) {
                    // Prose with lines that look like section headings, summary headings and
                    // traits. The lines that already begin with backslashes matter most: they must
                    // come back with exactly as many as they had. The plain list item has no level
                    // in brackets and is no marker.
                    r.sections["overview"].content =
                        "Intro\n## Not a heading\n### AI Summary\n# Full AI Summary\n- Fake [core]: trait\n"
                        "- a plain list item\n\\## already escaped\n\\\\- Two [hidden]: slashes\n##\n## ";
                    r.sections["notes"].ai_summary = "## Looks like a heading\n- X [Present]: y";
                    r.full_ai_summary = "# Full AI Summary\n## Overview\nend\n";
                  }},
        NastyCase{"a line starting with a dash inside prose",
                  [](auto& r) { r.sections["relationships_overview"].content = "- Sera: trusts her\n- Dren [core]: fears him"; }},
        NastyCase{"unicode", [](auto& r) {
                    // The non-breaking space stands at the start of a line, where trimming that
                    // counts it as white space would remove it.
                    r.name = "Séra Ñúñez 火の娘";
                    r.tags = {"émigré", "😀"};
                    r.sections["overview"].content = "Zoë’s “quoted” line — 火\n\u00a0non-breaking";
                    traits(r).trait_blocks = {block("a", "Ωmega", "ψ", "core")};
                  }},
        NastyCase{"empty sections and summaries",
                  [](auto& r) {
                    // The keys stay and only the contents are reset, so each section is still
                    // written, with nothing in it.
                    for (auto& [key, section] : r.sections) section = ProfileSection{};
                    r.full_ai_summary.clear();
                  }},
        NastyCase{"blank and whitespace-only texts",
                  [](auto& r) {
                    // Text made only of blanks or line breaks is not the same as no text, and one
                    // line break is not the same as two.
                    r.sections["overview"].content = "   ";
                    r.sections["notes"].content = "\n";
                    r.sections["notes"].ai_summary = "\n\n";
                    r.full_ai_summary = " \n ";
                  }},
        NastyCase{"text with carriage returns",
                  [](auto& r) {
                    // The line ends of a file saved with CRLF are read as plain line breaks, as
                    // HandWrittenFileLoads shows. Carriage returns that belong to the text
                    // therefore have to be told apart from those line ends to come back.
                    r.sections["overview"].content = "line one\r\nline two\r\n";
                    traits(r).trait_blocks = {block("a", "Windows", "pasted\r\ntext\r", "core")};
                  }},
        NastyCase{"identity values that YAML would misread",
                  [](auto& r) {
                    // The role equals the line that closes the front matter, and the name holds a
                    // colon, quotes and a comment sign. The tags must stay strings, so "null",
                    // "true" and "123" may not change type, and "a, b" must stay one tag although
                    // a hand-written "tags: brave, loyal" is split in two.
                    r.name = "Kael: \"the Ember\" # not a comment";
                    r.role = "---";
                    r.status = "archived";
                    r.tags = {"a, b", "null", "true", "123", "- dash", "", "'quoted'"};
                  }},
        NastyCase{"further record members pass through",
                  [](auto& r) {
                    // The types have to survive as well as the values. The big number is the
                    // largest unsigned 64-bit integer, which neither a signed integer nor a double
                    // can hold exactly. "007" must keep its zeros, "yes" must not become a
                    // boolean, and the empty list, the empty object and null must stay three
                    // different things.
                    r.extra = {{"age", 42}, {"ratio", 0.1}, {"big", 18446744073709551615ull},
                               {"negative", -7}, {"flag", false}, {"nothing", nullptr},
                               {"code", "007"}, {"yes", "yes"}, {"empty_list", json::array()},
                               {"empty_object", json::object()},
                               {"nested", {{"a", {1, "2", {{"b", nullptr}}}}, {"weird key: #", "v"}}},
                               {"multi", "line one\nline two"}};
                  }},
        NastyCase{"a section the template does not know",
                  [](auto& r) {
                    // An unknown section keeps its key exactly as spelled, capitals and blank
                    // included, and may hold prose, traits or only a summary.
                    r.sections["Secret Plans"].content = "Kept, not dropped.";
                    r.sections["Secret Plans"].trait_blocks = {block("z", "Plan", "x", "hidden")};
                    r.sections["zeta"].ai_summary = "only a summary";
                  }},
        NastyCase{"prose in a trait section and traits in a prose section",
                  [](auto& r) {
                    // Any section can carry both prose and traits, whatever the template puts
                    // there, and neither may push out the other.
                    traits(r).content = "Prose where traits belong.\n";
                    r.sections["overview"].trait_blocks = {block("q", "Stray", "trait", "present")};
                  }}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "multi-line
      // description" becomes "multi_line_description". Names must also be unique, so two
      // descriptions may not differ in punctuation alone. The cast matters because `std::isalnum`
      // is undefined for negative values other than EOF.
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// What the reader forgives in a file typed by hand: CRLF line ends, unquoted values, tags as one
// comma-separated line, headings and levels in any case, missing blank lines, a missing status and
// a section the template does not have.
TEST(ProfileFile, HandWrittenFileLoads) {
  const std::string text =
      "---\r\nname: Sera Vell\r\nrole: mentor\r\ntags: brave, loyal\r\n---\r\n"
      "# Sera Vell\r\n\r\nA lead-in written above the sections.\r\n\r\n"
      "## overview\r\nShe keeps the maps.\r\n"
      "## Personality Traits\r\n- Patient [Core]: Waits out\r\n  any storm.\r\n- Proud [present]:\r\n"
      "### ai summary\r\nPatient and proud.\r\n"
      "## Favourite Songs\r\nThe ferry song.\r\n";
  const ProfileRecord record = read_profile_file(text, character(), "sera.md");
  EXPECT_EQ(record.name, "Sera Vell");
  EXPECT_EQ(record.role, "mentor");
  EXPECT_EQ(record.status, "active");
  EXPECT_EQ(record.tags, (std::vector<std::string>{"brave", "loyal"}));
  // Text above the first section is put in front of the overview with a blank line between, while
  // the title line that repeats the name is left out.
  EXPECT_EQ(record.sections.at("overview").content, "A lead-in written above the sections.\n\nShe keeps the maps.");
  const auto& personality = record.sections.at("personality_traits");
  ASSERT_EQ(personality.trait_blocks.size(), 2u);
  EXPECT_EQ(personality.trait_blocks[0].trait, "Patient");
  EXPECT_EQ(personality.trait_blocks[0].importance, "core");
  // The indent of a continuation line is layout, not text, so it is taken off.
  EXPECT_EQ(personality.trait_blocks[0].description, "Waits out\nany storm.");
  EXPECT_EQ(personality.trait_blocks[1].description, "");
  // The file gives no ids, so the reader has to make them, and a different one for each trait.
  EXPECT_NE(personality.trait_blocks[0].id, personality.trait_blocks[1].id);
  EXPECT_EQ(personality.ai_summary, "Patient and proud.");
  EXPECT_EQ(record.sections.at("Favourite Songs").content, "The ferry song.");
  // The file names only two of the template's sections, yet all of them are there; the one more is
  // "Favourite Songs".
  EXPECT_EQ(record.sections.size(), character().sections.size() + 1);
  // Saving it gives a file that reads back the same.
  EXPECT_EQ(to_json(round_trip(record)), to_json(record));
}

// Brackets in comments, quoted strings and block scalars do not nest anything. The long runs, 40
// of them in the quoted role, would trip a depth limit that simply counted brackets, so these
// files must load where really nested ones are refused.
TEST(ProfileFile, HandEditedFrontMatterThatYamlAcceptsLoads) {
  const struct {
    const char* what;
    std::string yaml;
    std::string role;
  } cases[] = {
      {"a blank line", "name: X\n\nrole: mentor\n", "mentor"},
      {"blank lines with blanks in them", "name: X\n   \n\n    \nrole: mentor\n", "mentor"},
      {"a comment with brackets", "# [[[[ draft {{{ notes\nname: X\nrole: mentor # [todo\n", "mentor"},
      {"brackets inside quoted strings",
       "name: X\nrole: \"" + std::string(40, '[') + "\"\nmotto: '{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{'\n",
       std::string(40, '[')},
      {"an escaped quote before a bracket", "name: X\nrole: \"a \\\" [b\"\n", "a \" [b"},
      {"a block scalar with brackets", "name: X\nrole: mentor\nbio: |\n  [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\n",
       "mentor"},
  };
  for (const auto& c : cases) {
    // Catching here turns a refusal into a failure that names the case and the reason, and lets
    // the remaining cases run.
    try {
      const ProfileRecord record =
          read_profile_file("---\n" + c.yaml + "---\n## Notes\nn\n", character(), "x.md");
      EXPECT_EQ(record.role, c.role) << c.what;
    } catch (const ProfileFormatError& error) {
      ADD_FAILURE() << c.what << ": " << error.what();
    }
  }
}

TEST(ProfileFile, FrontMatterErrorsNameTheLine) {
  const struct {
    std::string yaml;
    std::string reason;
  } cases[] = {
      {"name: X\n\nrole: [unclosed\n", "line 5"},  // where the reader finds the list unclosed
      {"name: X\n# a comment\n\nextra: " + std::string(40, '[') + "\n", "line 5"},
  };
  for (const auto& c : cases) {
    try {
      read_profile_file("---\n" + c.yaml + "---\n", character(), "x.md");
      // Reached only if the reader accepted the text, since a refusal leaves the block by the
      // exception.
      ADD_FAILURE() << "read: " << c.yaml;
    } catch (const ProfileFormatError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << error.what() << " for " << c.yaml;
    }
  }
}

// A second heading of the same name adds to the section instead of replacing it, with a blank line
// between the two texts, so nothing the author wrote is lost.
TEST(ProfileFile, RepeatedHeadingsAddUp) {
  const ProfileRecord record = read_profile_file(
      "---\nname: X\n---\n## Notes\nfirst\n## Notes\nsecond\n", character(), "x.md");
  EXPECT_EQ(record.sections.at("notes").content, "first\n\nsecond");
}

// Each text fails for one reason, and the message must say which. The 200 brackets are balanced,
// so only their depth is wrong. The last case is short but grows tenfold with each alias: 10
// values in a, 100 in b, 1,000 in c, 10,000 in d and 100,000 in e once expanded. A limit on file
// length would not stop it.
TEST(ProfileFile, TextsThatAreNotProfilesSayWhy) {
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {"# Just notes\n\nNo front matter.", "does not start with a front matter block"},
      {"---\nname: X\n", "never closed"},
      {"---\nname: [unclosed\n---\n", "not valid YAML"},
      {"---\n- a\n- b\n---\n", "not a list of \"key: value\" lines"},
      {"---\nrole: nameless\n---\n", "gives no name"},
      {"---\nname: \"  \"\n---\n", "gives no name"},
      {"---\nname: {first: A}\n---\n", "\"name\" is not plain text"},
      {"---\nname: X\ntags: {a: b}\n---\n", "\"tags\" is not a list"},
      {"---\nname: X\nextra: " + std::string(200, '[') + std::string(200, ']') + "\n---\n", "nested too deeply"},
      {"---\nname: X\na: &a [x, x, x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
       "c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\nd: &d [*c, *c, *c, *c, *c, *c, *c, *c, *c, *c]\n"
       "e: [*d, *d, *d, *d, *d, *d, *d, *d, *d, *d]\n---\n",
       "too large or nested too deeply"},
  };
  for (const auto& c : cases) {
    try {
      read_profile_file(c.text, character(), "x.md");
      ADD_FAILURE() << "read: " << c.text;
    } catch (const ProfileFormatError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << error.what() << " for " << c.text;
    }
  }
}

TEST(SectionText, EscapesOnlyLinesThatWouldReadAsMarkers) {
  // The grammar is given the address of the type, which works because `character()` returns a
  // reference and not a temporary copy.
  const Grammar grammar{&character()};
  // The rule that makes the round trip exact: a line gets one more backslash if it is a marker, or
  // a marker behind backslashes, and reading takes one away. So "\## Heading" is stored with two
  // backslashes and comes back with one. "\plain backslash" hides no marker and stays as it is in
  // both directions. An indented "##" is no marker, while the summary heading is one in any case
  // and with trailing blanks.
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"plain\n- list item\n### Other heading\n#hashtag", "plain\n- list item\n### Other heading\n#hashtag"},
      {"## Heading", "\\## Heading"},
      {"\\## Heading", "\\\\## Heading"},
      {"- Trait [core]: x", "\\- Trait [core]: x"},
      {"### ai summary  ", "\\### ai summary  "},
      {"  ## indented", "  ## indented"},
      {"\\plain backslash", "\\plain backslash"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_text(c.text, grammar), c.escaped);
    EXPECT_EQ(unescape_text(c.escaped, grammar), c.text);
  }
}

}  // namespace
}  // namespace tessaly::profiles
