#pragma once
// The run's finished chapters as assembly puts them into the book, and what assembly would do in
// manuscript/ if it ran now, for the author to see first.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "pipeline/artifacts.hpp"
#include "pipeline/manuscript_writer.hpp"

namespace tessaly::pipeline {

/// Every unit's edited chapter with its title, in run order. 409 naming the first unit without
/// one.
std::vector<FinishedChapter> finished_chapters(const Artifacts& files,
                                               const std::vector<int>& units);

/// {"ready", "missing", "chapters": [{unit, title, filename, action ("add", "replace", "keep",
/// "unchanged"), before, after}], "outside": [{filename, action ("archive", "keep"), note}]}.
/// `before` and `after` come only with a chapter whose text would change. `missing` lists units
/// that have no edited chapter yet.
nlohmann::json assembly_preview(const fs::path& root);

}  // namespace tessaly::pipeline
