/*
 * Defines the profile types, their section templates and the importance levels as constant tables,
 * with lookups that scan them in order and return the first match. The tables live for the whole
 * run, so the pointers, references, spans and views handed out stay valid and can be read from
 * several threads. An unknown value gives null or nullopt, except in require_type, which throws a
 * 400. Section keys such as "notes" repeat across types, so a section lookup also needs its type.
 */
#include "profiles/profile_types.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/text.hpp"

namespace tessaly::profiles {
namespace {

// Key and heading are both spelled out because one cannot be derived from the other:
// "hidden_and_foreshadowing" has the heading "Hidden and Foreshadowing Traits".
constexpr SectionTemplate kCharacter[] = {
    {"overview", "Overview", false},
    {"physical_traits", "Physical Traits", true},
    {"personality_traits", "Personality Traits", true},
    {"motivations", "Motivations", true},
    {"voice_notes", "Voice Notes", true},
    {"hidden_and_foreshadowing", "Hidden and Foreshadowing Traits", true},
    {"relationships_overview", "Relationships Overview", false},
    {"notes", "Notes", false},
};

constexpr SectionTemplate kRelationship[] = {
    {"overview", "Overview"},
    {"history", "History"},
    {"current_dynamic", "Current Dynamic"},
    {"hidden_tensions", "Hidden Tensions"},
    {"emotional_direction", "Emotional Direction"},
    {"notes", "Notes"},
};

constexpr SectionTemplate kLocation[] = {
    {"overview", "Overview"},
    {"physical_description", "Physical Description"},
    {"tone_and_atmosphere", "Tone and Atmosphere"},
    {"historical_significance", "Historical Significance"},
    {"cultural_significance", "Cultural Significance"},
    {"scene_use_notes", "Scene Use Notes"},
    {"notes", "Notes"},
};

constexpr SectionTemplate kLore[] = {
    {"overview", "Overview"},
    {"rule_or_concept", "Rule or Concept"},
    {"what_it_affects", "What It Affects"},
    {"what_characters_know", "What Characters Know"},
    {"story_relevance", "Story Relevance"},
    {"notes", "Notes"},
};

// The key "overview" is shared with the story types but its heading differs, so code that must
// work across types should go by the key.
constexpr SectionTemplate kChapterSummary[] = {
    {"overview", "Chapter Overview"},
    {"key_events", "Key Events"},
    {"character_moments", "Character Moments"},
    {"notes", "Notes"},
};

constexpr SectionTemplate kSceneSummary[] = {
    {"overview", "Scene Overview"},
    {"characters_present", "Characters Present"},
    {"setting", "Setting"},
    {"notes", "Notes"},
};

// The closing `true` marks the summary types, which the service routes to other storage and
// refuses for a series. A new type must also be added to the message in require_type, which spells
// out the keys by hand.
constexpr ProfileType kTypes[] = {
    {"character", "Characters", "Character", kCharacter},
    {"relationship", "Relationships", "Relationship", kRelationship},
    {"location", "Locations", "Location", kLocation},
    {"lore", "Lore", "Lore", kLore},
    {"chapter_summary", "Chapter Summaries", "Chapter Summary", kChapterSummary, true},
    {"scene_summary", "Scene Summaries", "Scene Summary", kSceneSummary, true},
};

constexpr std::array<std::string_view, 5> kLevels = {"core", "present", "background", "contextual",
                                                     "hidden"};

}  // namespace

std::span<const ProfileType> profile_types() { return kTypes; }

// The match is exact, so "Character" finds nothing.
const ProfileType* find_type(std::string_view key) {
  for (const auto& type : kTypes)
    if (type.key == key) return &type;
  return nullptr;
}

const ProfileType& require_type(std::string_view key) {
  if (const ProfileType* type = find_type(key)) return *type;
  throw core::bad_request(
      fmt::format("'{}' is not a profile type. Use character, relationship, location, lore, "
                  "chapter_summary or scene_summary.",
                  key));
}

const SectionTemplate* find_section(const ProfileType& type, std::string_view key) {
  for (const auto& section : type.sections)
    if (section.key == key) return &section;
  return nullptr;
}

// Headings match in any letter case, keys only exactly. For a chapter summary, "chapter overview"
// and "overview" both find the first section, while "Overview" finds none.
const SectionTemplate* section_for_heading(const ProfileType& type, std::string_view heading) {
  for (const auto& section : type.sections)
    if (core::equal_ignoring_case(section.heading, heading) || section.key == heading) return &section;
  return nullptr;
}

std::span<const std::string_view> importance_levels() { return kLevels; }

// Returns the table's own spelling, not the caller's: "HIDDEN" gives "hidden". The view therefore
// outlives `text`, and storing it keeps levels in one form.
std::optional<std::string_view> importance_level(std::string_view text) {
  for (std::string_view level : kLevels)
    if (core::equal_ignoring_case(level, text)) return level;
  return std::nullopt;
}

}  // namespace tessaly::profiles
