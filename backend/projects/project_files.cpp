/*
 * Holds the checks and file steps that the project code builds on: locating project.json, stamping
 * times, validating titles and fixed choices, and creating folders. A new folder is filled under a
 * hidden staging name and renamed only when complete. The parent's lock is taken just for choosing
 * the name and renaming, so a slow fill doesn't block others.
 */
#include "projects/project_files.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/file_errors.hpp"
#include "core/ids.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"

namespace tessaly::projects {

fs::path meta_file(const fs::path& root) { return core::confine_in(root, "", "project.json"); }

bool holds_project(const fs::path& folder) {
  try {
    std::error_code ec;
    // With an error code, a failed lookup reads as false instead of throwing a filesystem error.
    return fs::is_regular_file(meta_file(folder), ec);
  } catch (const core::ApiError&) {
    return false;  // a link or a folder in its place
  }
}

std::string now_iso() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  // The part of a second that strftime can't print; 45 ms is padded to "045" below.
  auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  return fmt::format("{}.{:03d}Z", text, static_cast<int>(millis));
}

void require_one_of(std::string_view field, std::string_view value,
                    std::initializer_list<std::string_view> allowed) {
  for (auto candidate : allowed)
    if (candidate == value) return;
  std::string list;
  for (auto candidate : allowed) list += (list.empty() ? "" : ", ") + std::string(candidate);
  throw core::bad_request(
      fmt::format("'{}' is not a valid {}; use one of: {}.", value, field, list));
}

std::string require_title(std::string_view title, std::string_view what) {
  const char* blanks = " \t\r\n";
  size_t first = title.find_first_not_of(blanks);
  if (first == std::string_view::npos)
    throw core::bad_request(fmt::format("A {} is required.", what));
  size_t last = title.find_last_not_of(blanks);
  std::string out;
  // Inner breaks and tabs turn into blanks one for one, keeping the title on one line: "A\r\nB"
  // gets two blanks.
  for (char c : title.substr(first, last - first + 1))
    out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  return out;
}

fs::path create_folder_atomically(const fs::path& parent, std::string_view name,
                                  const std::function<void(const fs::path&)>& fill) {
  core::create_folders(parent);
  // Staging inside the parent keeps the rename on one file system, where it is a single step; the
  // UUID keeps parallel creations apart.
  const fs::path staging = parent / (".tessaly-new-" + core::uuid_v4());
  if (::mkdir(staging.c_str(), 0755) != 0)
    throw core::file_error(errno, parent, core::FileAction::kCreateFolder);
  try {
    fill(staging);
    // Held from picking a free name until the rename, or two creations could settle on the same
    // target.
    auto lock = core::lock_folder(parent);
    fs::path target = core::unique_child(parent, name);
    if (::rename(staging.c_str(), target.c_str()) != 0)
      throw core::file_error(errno, target, core::FileAction::kCreateFolder);
    core::sync_folder(parent);
    return fs::weakly_canonical(target);
  } catch (...) {
    std::error_code ec;
    // After a successful rename the staging path no longer exists, so a later failure removes
    // nothing of the finished folder.
    fs::remove_all(staging, ec);  // our own fresh folder, never a link
    throw;
  }
}

}  // namespace tessaly::projects
