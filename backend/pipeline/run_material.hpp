#pragma once
// What later phases read of earlier ones: the bible, the voice spec, the outline and a chapter's
// plan, as text ready for a prompt.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "pipeline/artifacts.hpp"
#include "pipeline/outline.hpp"

namespace tessaly::pipeline {

struct RunMaterial {
  std::string concept_text;
  std::string format_rules;
  std::string voice_spec;
  Outline outline;
};

/// The bible, voice spec and outline as far as they exist; a missing text reads as a note saying
/// so.
RunMaterial read_material(const Artifacts& files);

/// One outline entry as text.
std::string chapter_outline_text(const ChapterOutline& chapter);

/// The outline as a compact list, one chapter a line.
std::string outline_text(const Outline& outline);

/// The chapter's plan, or nullopt when it has none yet.
std::optional<json> read_plan(const Artifacts& files, int unit);

/// A plan as readable text for a prompt.
std::string plan_text(const json& plan);

/// The plan's target length; else the outline's; else the default.
int target_words(const std::optional<json>& plan, const ChapterOutline* chapter);

/// The chapter's title: the plan's, the outline's, or "Chapter N".
std::string chapter_title(const std::optional<json>& plan, const ChapterOutline* chapter, int unit);

}  // namespace tessaly::pipeline
