#pragma once
// A book's cover: an image the author picked anywhere on the disk, copied into the project.
#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaly::projects {

namespace fs = std::filesystem;

/// Copies the JPEG or PNG at `source` (absolute) into the project as cover.jpg or cover.png,
/// records it in project.json and returns the project settings. 404 for a missing file, 400 for
/// a folder or a relative path, 422 for a file that is not a JPEG or PNG or is over 20 MB.
nlohmann::json set_cover_image(const fs::path& root, std::string_view source);

/// The project's cover file, when it names one that is still there.
std::optional<fs::path> cover_file(const fs::path& root);

}  // namespace tessaly::projects
