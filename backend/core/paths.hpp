#pragma once
// Names sent by the interface that point inside a project are confined to their folder here.
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly::core {

namespace fs = std::filesystem;

/// What a confined path must be when it exists.
enum class Entry { kFile, kFolder };

/// `root`/`folder` after checking that every folder on the way that exists is a real folder: a
/// symbolic link or a file in its place is refused (400), so nothing is read or written outside
/// `root` through it. `folder` is a relative path the code chose ("manuscript",
/// "summaries/scenes"). Missing folders are fine (writes create them).
fs::path project_folder(const fs::path& root, const fs::path& folder);

/// `root`/`folder`/`name`, where `name` comes from the interface: one plain component (no
/// separators, no "." or "..", no NUL, not empty), checked as project_folder() checks the way
/// there. The target, when it exists, must be a plain file (kFile) or a real folder (kFolder):
/// never a link, a FIFO or a device. 400 otherwise.
fs::path confine_in(const fs::path& root, const fs::path& folder, std::string_view name,
                    Entry kind = Entry::kFile);

/// `root`/`relpath` for a relative path of one or more plain components sent by the interface
/// ("manuscript/01-x.md"), checked folder by folder as confine_in() checks its target. 400
/// for an absolute path, an empty component, "." or "..".
fs::path confine_relative(const fs::path& root, std::string_view relpath,
                          Entry kind = Entry::kFile);

/// The name of the entry that an absolute `path` sent by the interface names directly inside
/// `root`/`folder` (400 when it lies anywhere else), checked as confine_in() checks it.
std::string name_in(const fs::path& root, const fs::path& folder, std::string_view path,
                    Entry kind = Entry::kFile);

/// A folder the author chose: must be absolute (a leading "~/" means the home folder) and
/// exist as a folder. 404 when missing, 400 when not a folder or not absolute.
fs::path existing_folder(std::string_view path, std::string_view what);

/// A file or folder name made from a title: lower case ASCII letters and digits kept, runs of
/// anything else (but UTF-8 letters) turned into one "-"; never empty, never a dot name.
std::string slugify(std::string_view title, std::string_view fallback = "untitled");

/// A title kept readable but safe as one path component: separators and control characters
/// removed, blanks collapsed, at most 80 bytes, never empty or a dot name.
std::string safe_folder_name(std::string_view title, std::string_view fallback = "Untitled");

/// `parent / name`, or `parent / "name 2"`, `"name 3"`… for the first one that does not exist.
fs::path unique_child(const fs::path& parent, std::string_view name);

/// Expands a leading "~/" to the home folder.
fs::path expand_home(std::string_view path);

}  // namespace tessaly::core
