#pragma once
// Daily targets by writing skill level, as the settings dialog lists them.
#include <string_view>

namespace tessaly::progress {

struct DailyTargets {
  long long words;
  long long tasks;
};

/// The targets of a skill level; an unknown level reads as "novice".
DailyTargets targets_for(std::string_view skill_level);

}  // namespace tessaly::progress
