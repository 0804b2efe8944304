#include "profiles/profile_store.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/file_memo.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "documents/versions.hpp"
#include "profiles/profile_file.hpp"

namespace tessaly::profiles::store {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

/// The type's folder; a link or a file in the place of any folder on the way is refused (400).
fs::path type_dir(const fs::path& folder, const ProfileType& type) {
  return core::project_folder(folder, fs::path("profiles") / std::string(type.key));
}

/// The file `filename` of the type's folder: a plain "*.md" name that stays inside `folder`
/// even when a sub-folder is a link.
fs::path file_path(const fs::path& folder, const ProfileType& type, std::string_view filename) {
  if (filename.find('/') != std::string_view::npos || filename.find('\\') != std::string_view::npos)
    throw core::bad_request(fmt::format("'{}' must be a file name, not a path.", filename));
  if (!filename.ends_with(".md") || filename.size() <= 3 || filename.starts_with("."))
    throw core::bad_request(fmt::format("'{}' is not a profile file name (name.md).", filename));
  return core::confine_in(folder, fs::path("profiles") / std::string(type.key), filename);
}

/// The file's text, or nullopt when there is none; refuses files too large to be a profile.
std::optional<std::string> read_profile_text(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!ec && size > kMaxProfileFileBytes)
    throw ProfileFormatError("it is larger than 4 MB, far too large for a profile");
  return core::read_file(path);
}

ProfileRecord read_or_conflict(const fs::path& path, const ProfileType& type,
                               std::string filename) {
  try {
    auto text = read_profile_text(path);
    if (!text)
      throw core::not_found(fmt::format("There is no {} profile '{}'.", type.key, filename));
    ProfileRecord record = read_profile_file(*text, type, std::move(filename));
    record.version = documents::content_version(*text);
    return record;
  } catch (const ProfileFormatError& error) {
    throw core::conflict(
        fmt::format("The profile file {} cannot be read: {}. Fix it in a text "
                    "editor or remove it.",
                    path.string(), error.what()));
  }
}

/// "<slug>.md", or "<slug>-2.md"… for the first name not taken.
std::string free_filename(const fs::path& dir, std::string_view name) {
  const std::string slug = core::slugify(name, "profile");
  std::error_code ec;
  std::string candidate = slug + ".md";
  for (int n = 2; fs::exists(dir / candidate, ec) || fs::is_symlink(dir / candidate, ec); ++n)
    candidate = fmt::format("{}-{}.md", slug, n);
  return candidate;
}

/// The file's text before a save replaces it. A file too large to be a profile was never what the
/// author opened: a save based on a version is refused, one without replaces it as before.
std::optional<std::string> disk_text_for_save(const fs::path& path,
                                              const std::optional<std::string>& base_version) {
  try {
    return read_profile_text(path);
  } catch (const ProfileFormatError& error) {
    if (base_version)
      throw core::conflict(fmt::format(
          "The profile file {} was replaced on disk and {}. Nothing was saved.",
          path.filename().string(), error.what()));
    return std::nullopt;
  }
}

/// The file a save of `filename` writes to: a new name makes a new file name, so "Sera" never
/// lives in kael.md. The name counts as changed when it makes another slug than the name the
/// file holds now; a file that cannot be read keeps its name. 409 when another profile already
/// has that file, which is never overwritten.
std::string renamed_filename(const fs::path& folder, const ProfileType& type,
                             std::string_view filename, const std::optional<std::string>& current,
                             std::string_view new_name) {
  if (!current) return std::string(filename);
  std::string old_name;
  try {
    old_name = read_profile_file(*current, type, std::string(filename)).name;
  } catch (const ProfileFormatError&) {
    return std::string(filename);
  }
  const std::string slug = core::slugify(new_name, "profile");
  if (slug == core::slugify(old_name, "profile") || filename == slug + ".md")
    return std::string(filename);
  const std::string target = slug + ".md";
  const fs::path target_path = file_path(folder, type, target);
  std::error_code ec;
  if (fs::exists(target_path, ec) || fs::is_symlink(target_path, ec))
    throw core::conflict(fmt::format(
        "Another {} profile is already stored as {}, so \"{}\" cannot take that file name. "
        "Nothing was saved; choose another name or rename that profile first.",
        type.key, target, core::trimmed(new_name)));
  return target;
}

ProfileRecord write_new(const fs::path& folder, const ProfileType& type, ProfileRecord record) {
  auto lock = core::lock_folder(folder);
  const fs::path dir = type_dir(folder, type);
  const std::string filename = free_filename(dir, record.name);
  return save(folder, filename, std::move(record), std::nullopt);
}

}  // namespace

std::vector<ProfileListEntry> list(const fs::path& folder, const ProfileType& type) {
  std::vector<ProfileListEntry> entries;
  std::error_code ec;
  const fs::path dir = type_dir(folder, type);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_symlink(ec) || !it->is_regular_file(ec) || !name.ends_with(".md") ||
        name.starts_with("."))
      continue;
    // A book may hold hundreds of profiles: each file is parsed again only once it changed.
    static core::FileMemo<ProfileListEntry> listed;
    entries.push_back(listed.get(it->path(), [&](const fs::path& path) {
      ProfileListEntry entry{name, std::string(type.key), name.substr(0, name.size() - 3), "", "",
                             ""};
      try {
        if (auto text = read_profile_text(path)) {
          ProfileRecord record = read_profile_file(*text, type, name);
          entry.name = record.name;
          entry.role = record.role;
          entry.status = record.status;
        }
      } catch (const ProfileFormatError& error) {
        entry.error = fmt::format("This file cannot be read as a profile: {}.", error.what());
      } catch (const std::exception&) {
        entry.error = "This file cannot be read.";
      }
      return entry;
    }));
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const std::string la = lower(a.name), lb = lower(b.name);
    return la != lb ? la < lb : a.filename < b.filename;
  });
  return entries;
}

ProfileRecord load(const fs::path& folder, const ProfileType& type, std::string_view filename) {
  // The spelling names and the AI's context read every profile of a book on each request; a file
  // is parsed again only once it changed.
  static core::FileMemo<ProfileRecord> loaded;
  return loaded.get(file_path(folder, type, filename), [&](const fs::path& path) {
    return read_or_conflict(path, type, std::string(filename));
  });
}

ProfileRecord save(const fs::path& folder, std::string_view filename, ProfileRecord record,
                   const std::optional<std::string>& base_version) {
  const ProfileType& type = require_type(record.type);
  const fs::path path = file_path(folder, type, filename);
  record.filename = std::string(filename);
  record.version.clear();
  add_missing_sections(record);
  check_record(record);
  const std::string text = write_checked_profile_file(record);
  auto lock = core::lock_folder(folder);
  const auto current = disk_text_for_save(path, base_version);
  documents::require_base_version(
      current, base_version,
      fmt::format("The profile {} was changed on disk since you opened it. Nothing was saved; "
                  "reload it or save your text over it.",
                  filename),
      fmt::format("The profile {} is no longer on disk. Nothing was saved.", filename),
      {{"mine", text}});
  const std::string target = renamed_filename(folder, type, filename, current, record.name);
  const fs::path target_path = file_path(folder, type, target);
  core::write_file_atomic(target_path, text);
  if (target_path != path && !core::remove_file(path))
    core::log_error("the renamed profile {} had already gone from disk", filename);
  return read_or_conflict(target_path, type, target);
}

ProfileRecord create(const fs::path& folder, const ProfileType& type, std::string_view name,
                     std::string_view role) {
  ProfileRecord record;
  record.type = std::string(type.key);
  record.name = core::trimmed(name);
  record.role = core::trimmed(role);
  if (record.name.empty()) throw core::bad_request("A profile needs a name.");
  return write_new(folder, type, std::move(record));
}

void remove(const fs::path& folder, const ProfileType& type, std::string_view filename) {
  const fs::path path = file_path(folder, type, filename);
  auto lock = core::lock_folder(folder);
  if (!core::remove_file(path))
    throw core::not_found(fmt::format("There is no {} profile '{}'.", type.key, filename));
}

ProfileRecord import_file(const fs::path& folder, std::string_view source_path) {
  if (source_path.find('\0') != std::string_view::npos)
    throw core::bad_request("Paths may not contain NUL.");
  const fs::path named = core::expand_home(source_path);
  if (!named.is_absolute())
    throw core::bad_request("The file to import must be named by its full path.");
  std::error_code ec;
  if (!fs::exists(named, ec))
    throw core::not_found(fmt::format("There is no file {}.", source_path));
  // A link is followed to what it names, and that must be a Markdown file too.
  const fs::path source = fs::canonical(named, ec);
  if (ec || !fs::is_regular_file(source, ec) || lower(source.extension().string()) != ".md" ||
      lower(named.extension().string()) != ".md")
    throw core::bad_request(fmt::format("{} is not a Markdown (.md) file.", source_path));

  const ProfileType& character = require_type("character");
  ProfileRecord record;
  try {
    auto text = read_profile_text(source);
    if (!text) throw core::not_found(fmt::format("There is no file {}.", source_path));
    const std::string declared = declared_type(*text);
    if (!declared.empty() && declared != character.key)
      throw core::bad_request(
          fmt::format("{} is a {} profile; only character profiles can be imported here.",
                      source_path, declared));
    record = read_profile_file(*text, character, "");
  } catch (const ProfileFormatError& error) {
    throw core::bad_request(
        fmt::format("{} is not a Tessaly profile: {}.", source_path, error.what()));
  }
  return write_new(folder, character, std::move(record));
}

}  // namespace tessaly::profiles::store
