#pragma once
// What the author is told when the disk refuses: the cause in plain words and the file.
#include <filesystem>
#include <string_view>

#include "core/error.hpp"

namespace tessaly::core {

/// What was being done to the file, as the message says it ("save", "read", "remove"…).
enum class FileAction { kSave, kRead, kRemove, kCreateFolder };

/// The ApiError for a failed file operation from its errno: a full disk (507), a read-only disk
/// or a permission problem (403), a name too long, a path through a file or a folder that takes
/// no new folders (400), else 500. The
/// failure is logged with the system's own text.
ApiError file_error(int error_number, const std::filesystem::path& path, FileAction action);

}  // namespace tessaly::core
