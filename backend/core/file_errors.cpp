/*
 * Logs a failed file operation and turns its errno into an ApiError whose status and wording fit
 * the cause.
 */
#include "core/file_errors.hpp"

#include <cerrno>
#include <cstring>

#include <fmt/core.h>

#include "core/log.hpp"

namespace tessaly::core {
namespace {

// Each phrase has to read correctly after "Could not" and before the path.
std::string_view verb(FileAction action) {
  switch (action) {
    case FileAction::kSave:
      return "save";
    case FileAction::kRead:
      return "read";
    case FileAction::kRemove:
      return "remove";
    case FileAction::kCreateFolder:
      return "create the folder";
  }
  return "use";
}

}  // namespace

// The error is returned, not thrown, so callers write the throw themselves. The number comes in as
// an argument because errno may change before it is used here.
ApiError file_error(int error_number, const std::filesystem::path& path, FileAction action) {
  log_error("could not {} {}: {}", verb(action), path.string(), std::strerror(error_number));
  const std::string what = fmt::format("Could not {} {}", verb(action), path.string());
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
      return {507, what + ": the disk is full. Free some space and try again."};
    case EROFS:
      return {403, what + ": the disk or folder is read-only."};
    case EACCES:
    case EPERM:
      return {403, what + ": permission denied. Check who owns the folder and its permissions."};
    case ENAMETOOLONG:
      return {400, what + ": the name is too long for the file system."};
    case ENOTDIR:
      return {400, what + ": a part of its path is a file, not a folder."};
    case EISDIR:
      return {400, what + ": it is a folder, not a file."};
    case ELOOP:
      return {400, what + ": its path runs through a symbolic link loop."};
    // Only creating a folder gives 400 for these three; an ENOENT while saving, for example, ends
    // as a 500 with the system's own wording.
    case ENOENT:
    case EINVAL:
    case EEXIST:
      // A folder that takes no new folders (/proc, a mount that went away) is the author's
      // choice to change, not a fault of the service.
      if (action == FileAction::kCreateFolder)
        return {400, what + ": the folder chosen cannot hold new folders. Choose another one."};
      return {500, fmt::format("{}: {}.", what, std::strerror(error_number))};
    default:
      return {500, fmt::format("{}: {}.", what, std::strerror(error_number))};
  }
}

}  // namespace tessaly::core
