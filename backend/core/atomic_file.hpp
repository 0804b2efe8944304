#pragma once
// Every file the service writes goes through write_file_atomic: a temp file in the same folder,
// write, fsync, rename over the target, fsync the folder. Readers never see a partial file.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::core {

namespace fs = std::filesystem;

/// Writes `data` to `target` atomically; creates missing parent folders. Throws on failure (500).
void write_file_atomic(const fs::path& target, std::string_view data, fs::perms mode = fs::perms(0644));

/// Reads a whole file; nullopt when it does not exist. Throws on other read failures.
std::optional<std::string> read_file(const fs::path& path);

/// Removes a file (fsyncing its folder); false when it did not exist.
bool remove_file(const fs::path& path);

/// Serialises read-modify-write sequences on one project (or settings) folder. Keyed by the
/// folder's canonical path, recursive so a locked operation may call another.
std::unique_lock<std::recursive_mutex> lock_folder(const fs::path& folder);

namespace testing {
/// Runs between writing the temp file and renaming it; lets a test simulate a crash there.
void set_before_rename_hook(std::function<void()> hook);
}

}  // namespace tessaly::core
