#pragma once
// Profile files of the four story types: <folder>/profiles/<type>/<slug>.md, where the folder is
// a project's or a series'. Every name from the interface is confined to that folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/profile_record.hpp"

namespace tessaly::profiles::store {

namespace fs = std::filesystem;

/// Every *.md file of the type's folder, sorted by name (letter case ignored); a file that cannot
/// be read is listed with its `error`.
std::vector<ProfileListEntry> list(const fs::path& folder, const ProfileType& type);

/// 404 when missing, 409 when the file is not a readable profile.
ProfileRecord load(const fs::path& folder, const ProfileType& type, std::string_view filename);

/// Writes the record (checked) as `filename` and returns it as read back from disk. With
/// `base_version`, a file changed on disk since is a 409 (documents::require_base_version) whose
/// `mine` is the text this save would have written. A new name moves the file to the new name's
/// slug (the reply's `filename` says where), never over another profile's file (409).
ProfileRecord save(const fs::path& folder, std::string_view filename, ProfileRecord record,
                   const std::optional<std::string>& base_version);

/// A new, empty profile in a file named after it.
ProfileRecord create(const fs::path& folder, const ProfileType& type, std::string_view name,
                     std::string_view role);

/// 404 when missing.
void remove(const fs::path& folder, const ProfileType& type, std::string_view filename);

/// Copies a character profile file from anywhere into the folder under a free name. 400 and
/// nothing written when the file is not one.
ProfileRecord import_file(const fs::path& folder, std::string_view source_path);

}  // namespace tessaly::profiles::store
