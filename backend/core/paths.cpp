/*
 * Turns names and paths from requests into file system paths, throwing when one does not fit the
 * project. The confining functions check the text of each component, ask layout::holds whether the
 * place is listed, walk the folders from the root with lstat, then test the kind of the target.
 * Entries that do not exist pass, so the same calls serve reading and creating. The remaining
 * functions resolve folders the author chose and build file names from titles.
 */
#include "core/paths.hpp"

#include <sys/stat.h>

#include <cerrno>

#include <fmt/core.h>

#include "core/dirs.hpp"
#include "core/error.hpp"
#include "core/file_errors.hpp"
#include "core/project_layout.hpp"

namespace tessaly::core {
namespace {

void check_name(std::string_view name) {
  if (name.empty()) throw bad_request("A file name is required.");
  if (name.find('\0') != std::string_view::npos)
    throw bad_request("File names may not contain NUL characters.");
  if (name.find('\\') != std::string_view::npos)
    throw bad_request("File names may not contain backslashes.");
  if (name.find('/') != std::string_view::npos)
    throw bad_request(fmt::format("'{}' must be a file name, not a path.", name));
  if (name == "." || name == "..") throw bad_request("That path points outside its folder.");
}

/// lstat() without following a final link; false when nothing is there.
bool entry_status(const fs::path& path, struct stat& info) {
  if (::lstat(path.c_str(), &info) == 0) return true;
  // Only ENOENT counts as absent; other failures throw, so callers can treat false as a place
  // still free to create.
  if (errno == ENOENT) return false;
  if (errno == ENAMETOOLONG) throw bad_request("That name is too long for the file system.");
  if (errno == ENOTDIR)
    throw bad_request(fmt::format("A part of {} is a file, not a folder.", path.string()));
  throw file_error(errno, path, FileAction::kRead);
}

/// root/folder, refusing a link or a file in place of any folder on the way that exists.
fs::path walk_folders(const fs::path& root, const fs::path& folder) {
  fs::path current = root;
  for (const auto& part : folder) {
    current /= part;
    struct stat info {};
    if (!entry_status(current, info)) break;  // the rest is missing too
    // Since lstat describes the link itself, a link to a real folder fails this test too.
    if (!S_ISDIR(info.st_mode)) {
      throw bad_request(
          fmt::format("The folder {} of this project is {}, so Tessaly does not use it.",
                      current.lexically_relative(root).string(),
                      S_ISLNK(info.st_mode) ? "a link to somewhere else" : "not a folder"));
    }
  }
  return root / folder;
}

/// root/folder/name, refusing a link, or the wrong kind of entry, at the target.
fs::path checked_entry(const fs::path& root, const fs::path& folder, std::string_view name,
                       Entry kind) {
  // The folders are walked first because lstat on the target still follows links in the components
  // before the last.
  const fs::path target = walk_folders(root, folder) / std::string(name);
  struct stat info {};
  if (!entry_status(target, info)) return target;
  if (S_ISLNK(info.st_mode))
    throw bad_request(
        fmt::format("'{}' is a link to somewhere else, not part of the project.", name));
  if (kind == Entry::kFile && S_ISDIR(info.st_mode))
    throw bad_request(fmt::format("'{}' is a folder, not a file.", name));
  if (kind == Entry::kFile && !S_ISREG(info.st_mode))
    throw bad_request(fmt::format("'{}' is not a plain file.", name));
  if (kind == Entry::kFolder && !S_ISDIR(info.st_mode))
    throw bad_request(fmt::format("'{}' is not a folder.", name));
  return target;
}

/// A place the code names that the project layout does not list is a fault of the code, never
/// of the request: it must be listed (and so tested) before anything is read or written there.
void require_in_layout(const fs::path& folder, std::string_view name) {
  if (!layout::holds(folder, name))
    throw std::logic_error(fmt::format("{} is not listed in the project layout",
                                       (folder / std::string(name)).string()));
}

}  // namespace

fs::path project_folder(const fs::path& root, const fs::path& folder) {
  // With no name to look up, an empty folder is never listed, so asking for the root itself throws
  // logic_error.
  require_in_layout(folder, {});
  return walk_folders(root, folder);
}

fs::path confine_in(const fs::path& root, const fs::path& folder, std::string_view name,
                    Entry kind) {
  // Runs before the layout check so that a malformed name from a request is answered as a bad
  // request, not reported as a logic_error.
  check_name(name);
  require_in_layout(folder, name);
  return checked_entry(root, folder, name, kind);
}

fs::path confine_relative(const fs::path& root, std::string_view relpath, Entry kind) {
  if (relpath.empty()) throw bad_request("A file name is required.");
  if (relpath.front() == '/') throw bad_request("An absolute path is not allowed here.");
  fs::path folder;
  // Splits at each slash: "manuscript/01-x.md" has its slash at 10, so folder becomes
  // "manuscript", start 11 and the name "01-x.md". A doubled or trailing slash yields an empty
  // component, which check_name refuses.
  size_t start = 0;
  while (true) {
    size_t slash = relpath.find('/', start);
    if (slash == std::string_view::npos) break;
    std::string_view part = relpath.substr(start, slash - start);
    check_name(part);
    folder /= std::string(part);
    start = slash + 1;
  }
  const std::string_view name = relpath.substr(start);
  check_name(name);
  // Here the folder comes from the request, so an unlisted place is a bad request, where
  // require_in_layout would throw logic_error.
  if (!layout::holds(folder, name))
    throw bad_request(fmt::format("'{}' is not a place Tessaly keeps in a project.", relpath));
  return checked_entry(root, folder, name, kind);
}

std::string name_in(const fs::path& root, const fs::path& folder, std::string_view path,
                    Entry kind) {
  if (path.find('\0') != std::string_view::npos) throw bad_request("Paths may not contain NUL.");
  const fs::path candidate{std::string(path)};
  if (!candidate.is_absolute()) throw bad_request("An absolute path is required here.");
  // Must precede weakly_canonical, which would resolve the dots away and hide them.
  for (const auto& part : candidate)
    if (part == "." || part == "..") throw bad_request("That path points outside its folder.");
  std::error_code ec;
  // Both sides are made canonical, so a root reached through a link still matches. Equality admits
  // direct children only: for folder "notes", "/p/notes/a/b.md" has parent "/p/notes/a" and is
  // refused. A trailing slash leaves no file name and is refused too.
  const fs::path parent = fs::weakly_canonical(candidate.parent_path(), ec);
  if (ec || parent != fs::weakly_canonical(root / folder, ec) || !candidate.has_filename())
    throw bad_request(
        fmt::format("That path does not lie in the project's {} folder.", folder.string()));
  std::string name = candidate.filename().string();
  // Called for its checks alone; the path it returns is not needed.
  confine_in(root, folder, name, kind);
  return name;
}

fs::path expand_home(std::string_view path) {
  if (path == "~") return home_dir();
  // Other forms such as "~user/x" are left as they stand, and existing_folder then refuses them as
  // not absolute.
  if (path.starts_with("~/")) return home_dir() / fs::path(std::string(path.substr(2)));
  return fs::path(std::string(path));
}

fs::path existing_folder(std::string_view path, std::string_view what) {
  if (path.find('\0') != std::string_view::npos) throw bad_request("Paths may not contain NUL.");
  if (path.empty()) throw unprocessable(fmt::format("A {} is required.", what));
  fs::path folder = expand_home(path);
  if (!folder.is_absolute())
    throw bad_request(fmt::format("The {} must be an absolute path.", what));
  std::error_code ec;
  // Unlike the checks inside a project, status() follows links, so the author may choose a folder
  // through one; the canonical path is what gets returned.
  auto status = fs::status(folder, ec);
  if (!fs::exists(status)) throw not_found(fmt::format("The {} does not exist: {}", what, path));
  if (!fs::is_directory(status))
    throw bad_request(fmt::format("The {} is not a folder: {}", what, path));
  return fs::weakly_canonical(folder, ec);
}

std::string slugify(std::string_view title, std::string_view fallback) {
  std::string out;
  bool pending_dash = false;
  for (unsigned char c : title) {
    bool keep = std::isalnum(c) || c >= 0x80;
    if (!keep) {
      // The dash is only noted here and written before the next kept byte, so none can lead or
      // trail: "  Chapter 1: Dawn!" becomes "chapter-1-dawn".
      pending_dash = !out.empty();
      continue;
    }
    if (pending_dash) out += '-';
    pending_dash = false;
    out += static_cast<char>(std::tolower(c));
  }
  if (out.size() > 60) {
    // The cut counts bytes and can split a UTF-8 character. Trailing continuation bytes go first,
    // then their lead byte, so a multi-byte character at the cut is removed whole and the result
    // may be shorter than 60. A dash exposed by the cut is trimmed last.
    out.resize(60);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    while (!out.empty() && out.back() == '-') out.pop_back();
  }
  return out.empty() ? std::string(fallback) : out;
}

std::string safe_folder_name(std::string_view title, std::string_view fallback) {
  std::string out;
  bool pending_space = false;
  for (unsigned char c : title) {
    bool drop =
        c < 0x20 || c == 0x7f ||
        std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
    if (drop || c == ' ' || c == '\t') {
      // Dropped characters and blanks both become one pending space, written only before the next
      // kept byte: "Act 1: The/End" gives "Act 1 The End".
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out += static_cast<char>(c);
  }
  // Cuts by bytes as slugify does. The dot and space trimming comes after it, since the cut can
  // expose a new trailing one.
  if (out.size() > 80) {
    out.resize(80);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  while (!out.empty() && out.front() == '.') out.erase(out.begin());
  // A title such as "..." is trimmed to nothing and takes the fallback.
  return out.empty() ? std::string(fallback) : out;
}

fs::path unique_child(const fs::path& parent, std::string_view name) {
  fs::path candidate = parent / std::string(name);
  std::error_code ec;
  // Numbering starts at 2, giving "Draft", "Draft 2", "Draft 3". An error from exists() reads as
  // false and ends the loop. Nothing is created here.
  for (int n = 2; fs::exists(candidate, ec); ++n)
    candidate = parent / fmt::format("{} {}", name, n);
  return candidate;
}

}  // namespace tessaly::core
