#pragma once
// The profiles domain as the rest of the backend uses it. Profiles belong to an owner: a project
// folder (profiles/<type>/ and, for the summary types, the chapter and scene summary files) or a
// series folder (profiles/<type>/ of the series).
//
// Other domains (pipeline, companion, advisor, context) use the three calls under "For other
// domains" and never read profile files on their own: list_project_profiles() to see what a
// project can draw on, load_profile(ref) to read one, profile_context_text() for the text a
// prompt may carry (hidden traits removed). The calls after them serve the profile routes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/context_text.hpp"
#include "profiles/profile_record.hpp"

namespace tessaly::profiles {

namespace fs = std::filesystem;

struct ProfileOwner {
  fs::path folder;
  bool series = false;
};

// ---- For other domains ----

/// One profile a project can draw on: its own, or its series' (`from_series`).
struct ProfileRef {
  ProfileOwner owner;
  std::string type;
  std::string filename;
  std::string name;
  bool from_series = false;
};

/// The readable profiles of the four story types (or of `type` alone, summary types included) of
/// a project root the caller has checked, and then of its series, each list in name order.
/// Unreadable files are left out; a series that moved away leaves the book's own profiles.
std::vector<ProfileRef> list_project_profiles(const fs::path& project_root,
                                              std::optional<std::string_view> type = std::nullopt);

/// Loads a listed profile (404 when it has gone since it was listed, 409 when it no longer reads
/// as a profile).
ProfileRecord load_profile(const ProfileRef& ref);

/// The profile context text for a prompt, with hidden traits removed: what a provider may see.
/// `IncludeOptions::attach_default()` is the first choice for a profile attached as context.
std::string profile_context_text(const ProfileRecord& record,
                                 const IncludeOptions& include = IncludeOptions::full_rendering());

// ---- For the profile routes ----

/// The project or series folder the interface named (absolute path); 404 when it is neither.
ProfileOwner require_owner(std::string_view folder_path);
/// The owner for a project root already checked by the caller.
ProfileOwner project_owner(const fs::path& project_root);

std::vector<ProfileListEntry> list_profiles(const ProfileOwner& owner, std::string_view type);
ProfileRecord load_profile(const ProfileOwner& owner, std::string_view type,
                           std::string_view filename);
/// Stores the whole record as `filename` (of `record.type`) and returns it as stored, with the
/// version it now has. With `base_version` (the version the author's record was read at) a file
/// changed on disk since is a 409 naming what is there now. A story profile whose name changed
/// moves to a file named after it; the returned `filename` says where.
ProfileRecord save_profile(const ProfileOwner& owner, std::string_view filename,
                           ProfileRecord record,
                           const std::optional<std::string>& base_version = std::nullopt);
/// `chapter_filename` places a new scene summary; other types ignore it.
ProfileRecord create_profile(const ProfileOwner& owner, std::string_view type,
                             std::string_view name, std::string_view role,
                             const std::optional<std::string>& chapter_filename = std::nullopt);
void delete_profile(const ProfileOwner& owner, std::string_view type, std::string_view filename);
/// Copies a character profile file from anywhere the author picked into the owner's folder.
ProfileRecord import_profile(const ProfileOwner& owner, std::string_view source_path);

}  // namespace tessaly::profiles
