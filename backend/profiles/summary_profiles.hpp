#pragma once
// The chapter and scene summaries seen as profiles. There is no second copy: a summary profile
// reads and writes the very summary file the summary views use. The file's text is the profile's
// full summary; sections filled in the profile editor follow it under their "## " headings.
//
// File names: a chapter summary is named by its chapter's file name ("01-the-gate.md"), a scene
// summary by the chapter's name without ".md", a slash and the scene number ("01-the-gate/03.md").
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/profile_record.hpp"

namespace tessaly::profiles::summary_profiles {

namespace fs = std::filesystem;

/// Chapter summaries in chapter order; scene summaries by chapter, then scene number.
std::vector<ProfileListEntry> list(const fs::path& root, const ProfileType& type);

/// 404 when there is no such summary.
ProfileRecord load(const fs::path& root, const ProfileType& type, std::string_view filename);

/// Stores the record into the summary file (the chapter must exist) and returns it read back.
/// With `base_version`, a summary changed on disk since is a 409 (documents::require_base_version)
/// whose `mine` is the summary text this save would have written.
ProfileRecord save(const fs::path& root, std::string_view filename, ProfileRecord record,
                   const std::optional<std::string>& base_version);

/// A chapter summary for the chapter titled (or named) `name`; a scene summary titled `name`
/// after the last scene summary of `chapter_filename`, or of the last chapter when none is given.
ProfileRecord create(const fs::path& root, const ProfileType& type, std::string_view name,
                     const std::optional<std::string>& chapter_filename);

/// 404 when there is no such summary.
void remove(const fs::path& root, const ProfileType& type, std::string_view filename);

/// The summary text a record stands for, and the record a summary text stands for (the identity
/// members are left to the caller).
std::string compose_summary_text(const ProfileRecord& record, const ProfileType& type);
void read_summary_text(std::string_view text, const ProfileType& type, ProfileRecord& into);

}  // namespace tessaly::profiles::summary_profiles
