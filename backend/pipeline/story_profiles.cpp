#include "pipeline/story_profiles.hpp"

namespace tessaly::pipeline {

// The profiles domain owns reading profiles and removing hidden traits; until its service is
// part of the backend there is no profile material to give the writer.
std::string story_profiles_context(const std::filesystem::path&) { return {}; }

}  // namespace tessaly::pipeline
