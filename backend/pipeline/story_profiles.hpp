#pragma once
// The story profiles (characters, relationships, locations, lore) as the prose writer reads them.
#include <filesystem>
#include <string>

namespace tessaly::pipeline {

/// The context text of every story profile of the project and its series, from the profiles
/// domain (hidden traits removed), one after another; "" when there is none.
std::string story_profiles_context(const std::filesystem::path& root);

}  // namespace tessaly::pipeline
