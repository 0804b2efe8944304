/*
 * Maps a skill level's name to daily word and task targets by an exact, case-sensitive search of a
 * constant table.
 */
#include "progress/skill_targets.hpp"

namespace tessaly::progress {

DailyTargets targets_for(std::string_view skill_level) {
  struct Level {
    std::string_view name;
    DailyTargets targets;
  };
  static constexpr Level kLevels[] = {
      {"newbie", {500, 1}},         {"beginner", {750, 1}},    {"novice", {1250, 2}},
      {"amateur", {2500, 2}},       {"experienced", {4000, 3}}, {"fulltime", {7500, 3}},
      {"professional", {10000, 4}},
  };
  for (const auto& level : kLevels)
    if (level.name == skill_level) return level.targets;
  // The same numbers as the novice row; an empty name or "Novice" ends here too.
  return {1250, 2};
}

}  // namespace tessaly::progress
