#pragma once
// The plain-text rendering of a profile that AI requests carry, in the same form the interface
// builds: header lines, an optional "## AI Summary" block, then one block per included section.
#include <string>

#include "profiles/profile_record.hpp"

namespace tessaly::profiles {

/// Which slices of a profile the context text holds.
struct IncludeOptions {
  bool summary = false;
  bool traits = true;
  bool overview = true;
  bool details = true;

  /// Everything but the full summary: what the profile editor sends about its own profile.
  static IncludeOptions full_rendering() { return {}; }
  /// The full summary and the traits: the first choice when a profile is attached as context.
  static IncludeOptions attach_default() { return {true, true, false, false}; }
};

/// "- Trait [level]: description", the description as written with its further lines indented
/// by two blanks.
std::string trait_line(const TraitBlock& block);

/// The rendering with every trait, hidden ones included: for the author's own eyes only.
std::string render_context_text(const ProfileRecord& record,
                                const IncludeOptions& include = IncludeOptions::full_rendering());

}  // namespace tessaly::profiles
