/*
 * Sends each profile call to the code that keeps that kind of file. type_for resolves the type key
 * and refuses summary types for a series; the call then goes to summary_profiles for a summary
 * type and to store for the others. No state is kept here: the owner, a folder with a series flag,
 * is passed into each call. list_project_profiles collects refs from a book and then its series,
 * and a ref carries its owner so that load_profile can find the file again. profile_context_text
 * turns a loaded record into text for a prompt.
 */
#include "profiles/profile_service.hpp"

#include <fmt/core.h>

#include "ai/hidden_traits.hpp"
#include "core/error.hpp"
#include "core/paths.hpp"
#include "profiles/profile_store.hpp"
#include "profiles/summary_profiles.hpp"
#include "projects/project_files.hpp"
#include "projects/project_meta.hpp"
#include "projects/series.hpp"

namespace tessaly::profiles {
namespace {

// The types listed when the caller names none, in the order their refs come out. Each key must be
// in the type table, because the pointer find_type returns for it is dereferenced without a null
// check.
constexpr std::string_view kStoryTypes[] = {"character", "relationship", "location", "lore"};

// An unknown key fails in require_type before the owner is looked at. For a series, "lore" passes
// and "scene_summary" is a 400. The reference points into the static type table, so it stays valid
// after the call.
const ProfileType& type_for(const ProfileOwner& owner, std::string_view key) {
  const ProfileType& type = require_type(key);
  if (type.is_summary && owner.series)
    throw core::bad_request(
        "A series keeps no chapter or scene summaries; open one of its books for those.");
  return type;
}

void add_refs(std::vector<ProfileRef>& refs, const ProfileOwner& owner, const ProfileType& type) {
  const auto entries = type.is_summary ? summary_profiles::list(owner.folder, type)
                                       : store::list(owner.folder, type);
  // An unreadable file still gets a row in the list, with `error` set; leaving it out here keeps
  // callers from being offered a ref they could not load.
  for (const auto& entry : entries)
    if (entry.error.empty())
      refs.push_back({owner, entry.type, entry.filename, entry.name, owner.series});
}

}  // namespace

ProfileOwner require_owner(std::string_view folder_path) {
  const fs::path folder = core::existing_folder(folder_path, "project or series folder");
  // The project test comes first, so a folder that holds both a project and a series counts as a
  // project and keeps its summary types.
  if (projects::holds_project(folder))
    return {projects::require_project(folder_path), false};
  if (projects::read_series_if_any(folder)) return {folder, true};
  throw core::not_found(fmt::format("No Tessaly project or series was found at {}", folder_path));
}

ProfileOwner project_owner(const fs::path& project_root) { return {project_root, false}; }

std::vector<ProfileListEntry> list_profiles(const ProfileOwner& owner, std::string_view type_key) {
  const ProfileType& type = type_for(owner, type_key);
  return type.is_summary ? summary_profiles::list(owner.folder, type)
                         : store::list(owner.folder, type);
}

ProfileRecord load_profile(const ProfileOwner& owner, std::string_view type_key,
                           std::string_view filename) {
  const ProfileType& type = type_for(owner, type_key);
  return type.is_summary ? summary_profiles::load(owner.folder, type, filename)
                         : store::load(owner.folder, type, filename);
}

// The type comes from the record itself, so `record.type` decides which folder `filename` is
// looked up in. Only one branch of the conditional runs, so the record is moved once.
ProfileRecord save_profile(const ProfileOwner& owner, std::string_view filename,
                           ProfileRecord record, const std::optional<std::string>& base_version) {
  const ProfileType& type = type_for(owner, record.type);
  return type.is_summary
             ? summary_profiles::save(owner.folder, filename, std::move(record), base_version)
             : store::save(owner.folder, filename, std::move(record), base_version);
}

// `role` goes only to store::create; for a summary type it is dropped.
ProfileRecord create_profile(const ProfileOwner& owner, std::string_view type_key,
                             std::string_view name, std::string_view role,
                             const std::optional<std::string>& chapter_filename) {
  const ProfileType& type = type_for(owner, type_key);
  return type.is_summary ? summary_profiles::create(owner.folder, type, name, chapter_filename)
                         : store::create(owner.folder, type, name, role);
}

void delete_profile(const ProfileOwner& owner, std::string_view type_key,
                    std::string_view filename) {
  const ProfileType& type = type_for(owner, type_key);
  if (type.is_summary)
    summary_profiles::remove(owner.folder, type, filename);
  else
    store::remove(owner.folder, type, filename);
}

// Needs no type_for: the store accepts nothing but character profiles here, a type that a series
// may hold too.
ProfileRecord import_profile(const ProfileOwner& owner, std::string_view source_path) {
  return store::import_file(owner.folder, source_path);
}

std::vector<ProfileRef> list_project_profiles(const fs::path& project_root,
                                              std::optional<std::string_view> type) {
  std::vector<ProfileRef> refs;
  std::vector<const ProfileType*> types;
  // An unknown type is a 400 here, before any folder is read.
  if (type) {
    types.push_back(&require_type(*type));
  } else {
    for (std::string_view key : kStoryTypes) types.push_back(find_type(key));
  }
  const ProfileOwner project = project_owner(project_root);
  for (const ProfileType* each : types) add_refs(refs, project, *each);

  const auto series_path = projects::read_meta(project_root).series_path;
  if (!series_path || series_path->empty()) return refs;
  const fs::path series_folder = core::expand_home(*series_path);
  std::error_code ec;
  // A relative path would depend on the process's working directory, so it counts as no series.
  // The error_code overload makes a failed directory check return false instead of throwing, and
  // the series is read only once the folder is known to exist.
  if (!series_folder.is_absolute() || !fs::is_directory(series_folder, ec) ||
      !projects::read_series_if_any(series_folder))
    return refs;  // a series moved or removed leaves the book's own profiles
  const ProfileOwner series{series_folder, true};
  // A series keeps no summaries, so a request for "chapter_summary" returns the book's alone. For
  // "lore" the series' refs follow the book's, and a name found in both appears twice.
  for (const ProfileType* each : types)
    if (!each->is_summary) add_refs(refs, series, *each);
  return refs;
}

ProfileRecord load_profile(const ProfileRef& ref) {
  return load_profile(ref.owner, ref.type, ref.filename);
}

std::string profile_context_text(const ProfileRecord& record, const IncludeOptions& include) {
  // Hidden traits are the author's private notes. The one filter drops hidden trait blocks from
  // the record and hidden trait lines from its texts; the rendered text passes it once more for
  // trait lines written into prose.
  json filtered = to_json(record);
  // Filters the JSON copy in place, so the caller's record keeps its hidden traits. This has to
  // come before rendering, while trait blocks are still separate objects. Reading back skips
  // check_record, so a record that could not be saved can still be rendered.
  ai::strip_hidden_traits(filtered);
  return ai::strip_hidden_traits(render_context_text(read_record_json(filtered), include));
}

}  // namespace tessaly::profiles
