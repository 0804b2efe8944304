/*
 * Copies a picture into the project root under a fixed name and keeps project.json pointing at it.
 * Setting a cover checks and reads the source first, then takes the project lock to write the
 * copy, drop a cover of the other format and save the record. Looking one up goes from
 * project.json back to the file.
 */
#include "projects/project_cover.hpp"

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/paths.hpp"
#include "projects/project_files.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::projects {
namespace {

// 20 * 1,048,576 = 20,971,520 bytes; a file of exactly this size still passes.
constexpr std::uintmax_t kMaxCoverBytes = 20u << 20;

/// "jpg" or "png" from the file's first bytes (its name may say anything).
const char* image_kind(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xD8\xFF")) return "jpg";
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "png";
  return nullptr;
}

}  // namespace

nlohmann::json set_cover_image(const fs::path& root, std::string_view source) {
  // System calls end a path at its first NUL, so the rest would be silently ignored.
  if (source.find('\0') != std::string_view::npos) throw core::bad_request("Paths may not contain NUL.");
  fs::path file = core::expand_home(source);
  if (!file.is_absolute()) throw core::bad_request("The cover image must be an absolute path.");
  std::error_code ec;
  auto status = fs::status(file, ec);
  if (!fs::exists(status)) throw core::not_found(fmt::format("The cover image does not exist: {}", source));
  if (!fs::is_regular_file(status)) throw core::bad_request(fmt::format("The cover image is not a file: {}", source));
  // On an error file_size returns the largest uintmax_t, so a file that can't be measured is
  // refused here as well.
  if (fs::file_size(file, ec) > kMaxCoverBytes)
    throw core::unprocessable("The cover image is larger than 20 MB.");
  auto bytes = core::read_file(file);
  if (!bytes) throw core::bad_request(fmt::format("The cover image could not be read: {}", source));
  const char* kind = image_kind(*bytes);
  if (!kind) throw core::unprocessable("The cover image must be a JPEG or PNG picture.");

  std::string name = fmt::format("cover.{}", kind);
  auto lock = core::lock_folder(root);
  ProjectMeta meta = read_meta(root);
  core::write_file_atomic(core::confine_in(root, "", name), *bytes);
  // Only a cover this file wrote goes: project.json may have been edited by hand.
  const bool ours = meta.cover_image == "cover.jpg" || meta.cover_image == "cover.png";
  // Going from cover.jpg to cover.png leaves the old file under its own name. With an unchanged
  // name the write above already replaced it, and removing it would delete the new cover.
  if (ours && *meta.cover_image != name) fs::remove(core::confine_in(root, "", *meta.cover_image), ec);
  meta.cover_image = name;
  write_meta(root, meta);
  return to_record(root, meta);
}

std::optional<fs::path> cover_file(const fs::path& root) {
  ProjectMeta meta = read_meta(root);
  // Only the names this file writes: project.json may have been edited by hand.
  if (meta.cover_image != "cover.jpg" && meta.cover_image != "cover.png") return std::nullopt;
  fs::path file = root / *meta.cover_image;
  std::error_code ec;
  // symlink_status doesn't follow links, so a link named cover.jpg counts as no cover.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return std::nullopt;
  return file;
}

}  // namespace tessaly::projects
