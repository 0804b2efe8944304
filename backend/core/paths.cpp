#include "core/paths.hpp"

#include <fmt/core.h>

#include "core/dirs.hpp"
#include "core/error.hpp"

namespace tessaly::core {
namespace {

bool is_inside(const fs::path& folder, const fs::path& candidate) {
  std::error_code ec;
  fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  fs::path resolved = fs::weakly_canonical(candidate, ec);
  if (ec) return false;
  auto [base_end, _] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
  return base_end == base.end() && resolved != base;
}

void check_plain_text(std::string_view name) {
  if (name.empty()) throw bad_request("A file name is required.");
  if (name.find('\0') != std::string_view::npos)
    throw bad_request("File names may not contain NUL characters.");
  if (name.find('\\') != std::string_view::npos)
    throw bad_request("File names may not contain backslashes.");
}

void check_component(std::string_view component) {
  if (component.empty() || component == "." || component == "..")
    throw bad_request("That path points outside its folder.");
}

}  // namespace

fs::path confine_file_name(const fs::path& folder, std::string_view name) {
  check_plain_text(name);
  if (name.find('/') != std::string_view::npos)
    throw bad_request(fmt::format("'{}' must be a file name, not a path.", name));
  check_component(name);
  fs::path target = folder / fs::path(std::string(name));
  if (!is_inside(folder, target)) throw bad_request("That path points outside its folder.");
  return target;
}

fs::path confine_relative(const fs::path& folder, std::string_view relpath) {
  check_plain_text(relpath);
  if (relpath.front() == '/') throw bad_request("An absolute path is not allowed here.");
  size_t start = 0;
  while (start <= relpath.size()) {
    size_t end = relpath.find('/', start);
    if (end == std::string_view::npos) end = relpath.size();
    check_component(relpath.substr(start, end - start));
    start = end + 1;
  }
  fs::path target = folder / fs::path(std::string(relpath));
  if (!is_inside(folder, target)) throw bad_request("That path points outside its folder.");
  return target;
}

fs::path confine_absolute(const fs::path& folder, std::string_view path) {
  check_plain_text(path);
  fs::path candidate(std::string{path});
  if (!candidate.is_absolute()) throw bad_request("An absolute path is required here.");
  for (const auto& part : candidate) check_component(part == "/" ? "x" : part.string());
  if (!is_inside(folder, candidate)) throw bad_request("That path points outside its folder.");
  std::error_code ec;
  return fs::weakly_canonical(candidate, ec).lexically_relative(fs::weakly_canonical(folder, ec));
}

fs::path expand_home(std::string_view path) {
  if (path == "~") return home_dir();
  if (path.starts_with("~/")) return home_dir() / fs::path(std::string(path.substr(2)));
  return fs::path(std::string(path));
}

fs::path existing_folder(std::string_view path, std::string_view what) {
  if (path.find('\0') != std::string_view::npos) throw bad_request("Paths may not contain NUL.");
  if (path.empty()) throw unprocessable(fmt::format("A {} is required.", what));
  fs::path folder = expand_home(path);
  if (!folder.is_absolute()) throw bad_request(fmt::format("The {} must be an absolute path.", what));
  std::error_code ec;
  auto status = fs::status(folder, ec);
  if (!fs::exists(status)) throw not_found(fmt::format("The {} does not exist: {}", what, path));
  if (!fs::is_directory(status)) throw bad_request(fmt::format("The {} is not a folder: {}", what, path));
  return fs::weakly_canonical(folder, ec);
}

std::string slugify(std::string_view title, std::string_view fallback) {
  std::string out;
  bool pending_dash = false;
  for (unsigned char c : title) {
    bool keep = std::isalnum(c) || c >= 0x80;
    if (!keep) {
      pending_dash = !out.empty();
      continue;
    }
    if (pending_dash) out += '-';
    pending_dash = false;
    out += static_cast<char>(std::tolower(c));
  }
  if (out.size() > 60) {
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
    bool drop = c < 0x20 || c == 0x7f || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) !=
                                              std::string_view::npos;
    if (drop || c == ' ' || c == '\t') {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out += static_cast<char>(c);
  }
  if (out.size() > 80) {
    out.resize(80);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  while (!out.empty() && out.front() == '.') out.erase(out.begin());
  return out.empty() ? std::string(fallback) : out;
}

fs::path unique_child(const fs::path& parent, std::string_view name) {
  fs::path candidate = parent / std::string(name);
  std::error_code ec;
  for (int n = 2; fs::exists(candidate, ec); ++n)
    candidate = parent / fmt::format("{} {}", name, n);
  return candidate;
}

}  // namespace tessaly::core
