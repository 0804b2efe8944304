// The profile context text: the rendering rules, and what a provider may see of it.
#include <gtest/gtest.h>

#include <random>

#include "ai/hidden_traits.hpp"
#include "profiles/profile_file.hpp"
#include "profiles/profile_service.hpp"

namespace tessaly::profiles {
namespace {

// Builds a record whose type is set before add_missing_sections sees it; the tests then fill
// single sections by key and leave the others empty, and the expected texts show that empty
// sections print no heading.
ProfileRecord record_of(std::string type, std::string name) {
  ProfileRecord record;
  record.type = std::move(type);
  record.name = std::move(name);
  add_missing_sections(record);
  return record;
}

TEST(ContextText, RendersAsTheInterfaceDoes) {
  ProfileRecord kael = record_of("character", "Kael");
  // The fields are id, trait, description and importance; the id does not appear in the rendered
  // line, "- Clipped [present]: Speaks in short orders."
  kael.sections["voice_notes"].trait_blocks = {{"1", "Clipped", "Speaks in short orders.", "present"}};

  ProfileRecord summary = kael;
  summary.full_ai_summary = "\n\n  Kael leads from the front.  \n";

  ProfileRecord with_overview = kael;
  // The two spaces after "Planner." must survive: overview prose is printed as stored, unlike the
  // summary above, which loses its outer blanks.
  with_overview.sections["overview"].content = "Soldier.\nPlanner.  ";
  with_overview.sections["personality_traits"].content = "ignored: trait sections carry no prose";

  ProfileRecord harbor = record_of("relationship", "Kael & Sera");
  harbor.sections["overview"].content = "Old friends.";
  harbor.full_ai_summary = "Close.";

  ProfileRecord unknown = kael;
  // The type changes only after the sections are filled, so this record still holds the Voice
  // Notes trait. It shows that a type with no table entry is rendered with its raw name instead of
  // being refused.
  unknown.type = "villain";
  unknown.full_ai_summary = "S";

  const struct {
    const char* what;
    ProfileRecord record;
    // In the rows that spell the flags out, the first admits the summary, the second the trait
    // sections and the third the overview; the fourth stays false in each of them.
    IncludeOptions include;
    std::string text;
  } cases[] = {
      {"a single trait, empty role", kael, IncludeOptions::full_rendering(),
       "Profile: Kael (character)\nRole: unspecified\n\n## Voice Notes\n- Clipped [present]: Speaks in short orders.\n"},
      {"a blank summary leaves no block", [&] { auto r = kael; r.full_ai_summary = "  \n "; return r; }(),
       {true, false, false, false}, "Profile: Kael (character)\nRole: unspecified\n"},
      {"the summary is trimmed", summary, {true, false, false, false},
       "Profile: Kael (character)\nRole: unspecified\n\n## AI Summary\nKael leads from the front.\n"},
      {"traits off, overview on; prose as stored", with_overview, {false, false, true, false},
       "Profile: Kael (character)\nRole: unspecified\n\n## Overview\nSoldier.\nPlanner.  \n"},
      {"a trait section's prose is ignored", with_overview, {false, true, false, false},
       "Profile: Kael (character)\nRole: unspecified\n\n## Voice Notes\n- Clipped [present]: Speaks in short orders.\n"},
      {"a relationship with the attach default", harbor, IncludeOptions::attach_default(),
       "Profile: Kael & Sera (relationship)\nRole: unspecified\n\n## AI Summary\nClose.\n"},
      {"a type outside the table", unknown, IncludeOptions::attach_default(),
       "Profile: Kael (villain)\nRole: unspecified\n\n## AI Summary\nS\n"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's description names the one
  // that failed.
  for (const auto& c : cases) EXPECT_EQ(render_context_text(c.record, c.include), c.text) << c.what;
}

TEST(ContextText, TheAuthorsViewKeepsHiddenTraitsWithTheirLabel) {
  ProfileRecord kael = record_of("character", "Kael");
  kael.sections["motivations"].trait_blocks = {{"1", "Secret", "Is the Ember King.", "hidden"}};
  // Without an include argument the rendering still prints hidden traits, so text made this way
  // needs filtering before it goes to a provider.
  EXPECT_NE(render_context_text(kael).find("- Secret [hidden]: Is the Ember King."), std::string::npos);
}

/// Hidden traits first, in the middle and last in a section, with descriptions over several
/// lines, and a hidden trait line typed into prose: none of it may reach a prompt.
TEST(ContextText, WhatAProviderSeesHasNoHiddenTraits) {
  // With two visible traits, positions 0, 1 and 2 put the hidden one before, between and after
  // them; 2 equals the size, so the insert below lands at the end.
  for (size_t position : {0u, 1u, 2u}) {
    ProfileRecord kael = record_of("character", "Kael");
    std::vector<TraitBlock> blocks = {
        {"a", "Patient", "Waits out any storm.\nEven at sea.", "core"},
        {"b", "Proud", "Will not ask twice.", "present"},
    };
    // The blank line inside the description matters: a filter that took it for the end of the
    // trait would let SECRET-THREE through.
    blocks.insert(blocks.begin() + static_cast<long>(position),
                  TraitBlock{"h", "Heir", "SECRET-ONE: is the Ember King.\nSECRET-TWO: reveal in the finale.\n\n"
                                          "SECRET-THREE after a blank line.",
                             "hidden"});
    kael.sections["personality_traits"].trait_blocks = blocks;
    // Prose has no importance field to filter on, so the hidden line must be recognised from its
    // text. The heading after it ends the hidden part, and "Visible note." has to survive.
    kael.sections["notes"].content = "Keep him tired.\n- Plan [hidden]: SECRET-FOUR betrayal\n## Later\nVisible note.";

    const std::string text = profile_context_text(kael);
    // The trait's name and its label count as secrets too: even "Heir" alone would tell a provider
    // that something is there.
    for (const char* secret : {"SECRET-ONE", "SECRET-TWO", "SECRET-THREE", "SECRET-FOUR", "[hidden]", "Heir"})
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " at position " << position << ":\n" << text;
    // The second line of a description is expected with two spaces before it, which keeps it part
    // of its list item.
    for (const char* shown : {"- Patient [core]: Waits out any storm.\n  Even at sea.", "- Proud [present]: Will not ask twice.",
                              "Keep him tired.", "Visible note."})
      EXPECT_NE(text.find(shown), std::string::npos) << shown << ":\n" << text;
  }
}

/// Random hidden descriptions built from lines shaped like every marker a profile text knows:
/// none of the description may reach a provider, by the record's filter or by the text filter
/// alone (the backstop for profile text a caller sends), and the file reads each back exactly.
TEST(ContextText, NoHiddenDescriptionLeaksWhateverItHolds) {
  const std::vector<std::string> shapes = {
      "## Heading", "- Fake [core]: trait", "  - Nested [present]: trait", "# Full AI Summary",
      "### AI Summary", "importance: core", "- importance: hidden", "", "   ", "plain words",
      "\\## escaped", "* star item", "1. numbered", "---", "- X [hidden]: again"};
  // The fixed seed and plain remainders, rather than a standard distribution, give the same
  // descriptions with every standard library, so a failing round can be repeated.
  std::mt19937 random(25);
  for (int round = 0; round < 300; ++round) {
    std::string description;
    const int lines = 1 + static_cast<int>(random() % 8);
    for (int n = 0; n < lines; ++n) {
      // About one break in five is a carriage return plus line feed, so both kinds of line ending
      // pass through the filters and the file.
      if (n) description += random() % 5 ? "\n" : "\r\n";
      // Each line gets a LEAK token, the blank shapes included, so a single surviving line is
      // enough to fail the search.
      description += shapes[random() % shapes.size()] + " LEAK" + std::to_string(n);
    }
    ProfileRecord kael = record_of("character", "Kael");
    // The hidden trait sits at index 1 between visible ones; the read-back check below relies on
    // that index.
    kael.sections["personality_traits"].trait_blocks = {
        {"a", "Seen", "Shown before.", "core"}, {"h", "Hidden", description, "hidden"},
        {"b", "After", "Shown after.", "present"}};
    // A filter that removed too much, running past the end of the section, would lose this trait.
    kael.sections["motivations"].trait_blocks = {{"c", "Goal", "Shown in the next section.", "background"}};
    // The two routes are checked apart: the first text is made for a provider, the second is the
    // author's full rendering with only the text filter applied to it.
    for (const std::string& text :
         {profile_context_text(kael), ai::strip_hidden_traits(render_context_text(kael))}) {
      EXPECT_EQ(text.find("LEAK"), std::string::npos) << description << "\n---\n" << text;
      for (const char* shown : {"Shown before.", "Shown after.", "Shown in the next section."})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " for " << description << "\n---\n" << text;
    }
    add_missing_sections(kael);
    // Writing and reading must keep both the order of the traits and each character of the
    // description, mixed line endings and heading-like lines included.
    const ProfileRecord back = read_profile_file(write_profile_file(kael), *find_type("character"), "");
    EXPECT_EQ(back.sections.at("personality_traits").trait_blocks[1].description, description);
    // Ends after the first failing round, so the output shows one offending description rather
    // than hundreds.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace tessaly::profiles
