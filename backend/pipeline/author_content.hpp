#pragma once
// Reading the author's own text for a phase (an override) into the pieces the phase would have
// asked its model for, so it is written to disk and used exactly like generated material.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "pipeline/outline.hpp"

namespace tessaly::pipeline {

struct BibleParts {
  std::string concept_text;
  Outline outline;
  std::string format_rules;
};

/// The author's bible: Markdown with "## Concept", "## Outline" and "## Format rules" sections
/// (chapters as "### Title" headings or numbered lines), or a JSON object with `concept`,
/// `chapters` and `format_rules`. 400 when no chapter list can be found.
BibleParts bible_from_author(std::string_view text);

struct VoiceParts {
  std::string candidates;  // "" when the author gave none
  std::string review;
  std::string spec;
};

/// The author's voice material: "## Candidates", "## Review" and "## Voice spec" sections when
/// present; otherwise the whole text is the locked voice spec.
VoiceParts voice_from_author(std::string_view text);

/// A chapter list inside the author's editorial notes ("## Outline" section), if any.
std::optional<Outline> outline_in_notes(std::string_view text);

/// The author's text as a JSON object when it is one.
std::optional<nlohmann::json> json_object_in(std::string_view text);

/// 400 when the author's text cannot stand in for `phase`.
void check_author_content(std::string_view phase, std::string_view text);

}  // namespace tessaly::pipeline
