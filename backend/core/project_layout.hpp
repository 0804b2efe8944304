#pragma once
// What a project (or series) folder holds. Paths into one are made only by core/paths.hpp, which
// refuses a place not listed here, so a new domain adds its folder here and the robustness test
// links it to somewhere else like every other.
#include <array>
#include <filesystem>
#include <string_view>

namespace tessaly::core::layout {

/// The folders at a project's top level that the backend reads or writes, and everything below
/// them. A series keeps its profiles/ the same way.
inline constexpr std::array<std::string_view, 8> kFolders = {
    "manuscript", "notes", "summaries", "profiles", "exports", "snapshots", "pipeline", ".tessaly",
};

/// The files the backend keeps at a project's (or series') top level.
inline constexpr std::array<std::string_view, 5> kRootFiles = {
    "project.json", "series.json", "dictionary.txt", "cover.jpg", "cover.png",
};

/// True when `folder` (relative, code-chosen) is one of kFolders or below one, or when `folder`
/// is the top level and `name` is one of kRootFiles.
bool holds(const std::filesystem::path& folder, std::string_view name = {});

}  // namespace tessaly::core::layout
