#pragma once
// How far a project has come, as one weighted percentage an author can follow:
//   manuscript 75% — words written against the outline's target_word_count (none without one);
//   outline     5% — half for an outline.md, all of it once its YAML header reads;
//   profiles   15% — expected names (outline header) that have a profile, once any are expected;
//                    until then the share goes to the manuscript and profiles are shown only;
//   notes       5% — a note besides the outline (style guide, research…).
// Serial fiction reports is_serial and no percentage.
#include <filesystem>

#include <nlohmann/json.hpp>

namespace tessaly::progress {

/// The `ProgressSummary` record of a project.
nlohmann::json progress_summary(const std::filesystem::path& root);

}  // namespace tessaly::progress
