#pragma once
// Every file the service writes goes through write_file_atomic: a temp file in the same folder,
// write, fsync, rename over the target, fsync the folder. Readers never see a partial file.
// Failures are ApiErrors that name the cause and the file (core/file_errors.hpp).
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::core {

namespace fs = std::filesystem;

/// Writes `data` to `target` atomically; creates missing parent folders. The file gets `mode`
/// when one is given, else it keeps the permission bits it had (0644 for a new file).
void write_file_atomic(const fs::path& target, std::string_view data,
                       std::optional<fs::perms> mode = std::nullopt);

/// Appends `data` to a file (created 0644 when missing) in one write, without an fsync. Only for
/// logs whose reader skips a line a crash cut short; every other file is written atomically.
void append_file(const fs::path& path, std::string_view data);

/// Reads a whole file; nullopt when it does not exist. Anything but a regular file (a folder, a
/// FIFO, a device) is refused with a 400 and never waited on.
std::optional<std::string> read_file(const fs::path& path);

/// Removes a file (fsyncing its folder); false when it did not exist.
bool remove_file(const fs::path& path);

/// Creates a folder and any missing parents.
void create_folders(const fs::path& folder);

/// Flushes a folder's entries (after a rename or a new entry) to disk.
void sync_folder(const fs::path& folder);

/// True for the name of a temporary file write_file_atomic makes (or made in earlier versions).
bool is_temp_file_name(std::string_view name);

/// Removes the temporary files a crash left in `folder` and, `depth` levels down, in its real
/// sub-folders (links are never followed). Call it only where no write is under way (at
/// start-up, or holding the folder's lock).
void sweep_temp_files(const fs::path& folder, int depth = 0);

/// Serialises read-modify-write sequences on one project (or settings) folder. Keyed by the
/// folder's canonical path, recursive so a locked operation may call another.
std::unique_lock<std::recursive_mutex> lock_folder(const fs::path& folder);

namespace testing {
/// Runs between writing the temp file and renaming it; lets a test simulate a crash there.
void set_before_rename_hook(std::function<void()> hook);
}  // namespace testing

}  // namespace tessaly::core
