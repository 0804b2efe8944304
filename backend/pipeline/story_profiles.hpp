#pragma once
// The story profiles (characters, relationships, locations, lore) as the prose writer reads them.
#include <filesystem>
#include <string>

namespace tessaly::pipeline {

/// The project's profile context text with hidden traits removed; "" when there is none.
std::string story_profiles_context(const std::filesystem::path& root);

}  // namespace tessaly::pipeline
