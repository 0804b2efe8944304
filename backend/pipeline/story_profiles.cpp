#include "pipeline/story_profiles.hpp"

#include "core/error.hpp"
#include "core/log.hpp"
#include "profiles/profile_service.hpp"

namespace tessaly::pipeline {

std::string story_profiles_context(const std::filesystem::path& root) {
  std::string out;
  for (const auto& ref : profiles::list_project_profiles(root)) {
    try {
      const std::string text = profiles::profile_context_text(profiles::load_profile(ref));
      out += (out.empty() ? "" : "\n\n") + text;
    } catch (const core::ApiError& error) {
      // A profile removed or spoilt since the list was read is left out, not the whole phase.
      core::log_error("pipeline: profile {} left out: {}", ref.filename, error.what());
    }
  }
  return out;
}

}  // namespace tessaly::pipeline
