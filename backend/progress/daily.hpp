#pragma once
// Today's writing against the daily targets, and the task credits other domains hand in.
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "settings/settings_store.hpp"

namespace tessaly::progress {

namespace fs = std::filesystem;

/// Task reasons the interface names.
inline constexpr std::string_view kSaveTask = "save";
inline constexpr std::string_view kAdvisorDefaultTask = "advisor_default";
inline constexpr std::string_view kAdvisorFullSetTask = "advisor_full_set";

/// Credits the author's day with an own save of a file: the "save" task and, for a chapter, the
/// words the save added. Never throws (as credit_task).
void credit_save(const settings::SettingsStore& settings, const fs::path& root,
                 std::string_view file_relpath, std::string_view before, std::string_view after);

/// Credits the author's day with a task on a file (`file_relpath` relative to the project, for
/// example "manuscript/01-x.md"); one credit per file and reason a day. Never throws: the work it credits has already been done, so a failure
/// is only logged.
void credit_task(const settings::SettingsStore& settings, const fs::path& root,
                 std::string_view file_relpath, std::string_view reason);

/// The `DailyProgress` record: today's words and tasks, the targets, and the last seven days.
nlohmann::json daily_progress(const settings::SettingsStore& settings, const fs::path& root);

}  // namespace tessaly::progress
