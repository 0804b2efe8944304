#pragma once
// The output library: every file a run wrote (and those still to come), by category, and the
// reader of one artifact. Both stay inside the project's pipeline/ folder.
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaly::pipeline {

namespace fs = std::filesystem;

/// {"categories": [...]}: bible, voice, design, prose, reviews and manifest, each with its
/// entries in display order (`exists` false for artifacts still to come).
nlohmann::json output_catalogue(const fs::path& root);

/// The artifact at a project-relative path under pipeline/: exists, kind ("json" or
/// "markdown"), content, words. 400 for a path outside pipeline/ or a folder.
nlohmann::json output_file(const fs::path& root, std::string_view path);

/// The path inside pipeline/ that a project-relative artifact path names ("bible/concept.md"
/// for "pipeline/bible/concept.md"). 400 for anything outside pipeline/.
std::string confine_artifact(const fs::path& root, std::string_view path);

}  // namespace tessaly::pipeline
