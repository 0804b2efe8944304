/*
 * Keeps the current day's record up to date and reports it with the recent days. Credits and the
 * progress report both go through updated_ledger, which loads the ledger, changes one record and
 * stores it under the folder lock. They differ in the change they pass in: a save adds words and a
 * task, a task credit adds only the task, and the report adds nothing. Because the report takes
 * the same path, reading the progress can also write the file.
 */
#include "progress/daily.hpp"

#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "progress/author_day.hpp"
#include "progress/ledger.hpp"
#include "progress/skill_targets.hpp"
#include "progress/words_written.hpp"

namespace tessaly::progress {
namespace {

using nlohmann::json;

constexpr int kHistoryDays = 7;

std::string today(const settings::AppSettings& app) {
  return author_date(core::now(), app.day_rollover_hour);
}

/// Loads the ledger, records today's targets, lets `change` add to today's record and stores the
/// ledger when anything changed. Runs under the project's lock.
template <typename Change>
Ledger updated_ledger(const fs::path& root, const std::string& date, const DailyTargets& targets,
                      Change change) {
  // Held from load to store, so that two credits at the same moment can't both start from the old
  // ledger and lose one of the changes.
  auto lock = core::lock_folder(root);
  Ledger ledger = load_ledger(root);
  // Must be asked before day(), which creates the record and would make every date look known.
  const bool known = ledger.find(date) != nullptr;
  DayRecord& day = ledger.day(date);
  bool changed = !known || day.word_target != targets.words || day.task_target != targets.tasks;
  day.word_target = targets.words;
  day.task_target = targets.tasks;
  // The change stands on the left because || skips its right side once the left is true; the other
  // way round, a new day would never receive its first credit.
  changed = change(day) || changed;
  if (changed) store_ledger(root, ledger);
  return ledger;
}

/// Runs `change` on today's record; a failure is only logged (see credit_task).
template <typename Change>
void credit(const settings::SettingsStore& settings, const fs::path& root,
            std::string_view file_relpath, std::string_view reason, Change change) {
  // The settings are loaded inside the try as well, so a failure there is logged like one in the
  // ledger.
  try {
    const settings::AppSettings app = settings.load();
    updated_ledger(root, today(app), targets_for(app.writing_skill_level), change);
  } catch (const std::exception& error) {
    core::log_error("crediting {} ({}) failed: {}", std::string(file_relpath), std::string(reason),
                    error.what());
  }
}

TaskCredit task_of(std::string_view file_relpath, std::string_view reason) {
  return {std::string(file_relpath), std::string(reason)};
}

}  // namespace

void credit_save(const settings::SettingsStore& settings, const fs::path& root,
                 std::string_view file_relpath, std::string_view before, std::string_view after) {
  // Only the book's words count: notes and the outline are credited as tasks.
  const long long added = file_relpath.starts_with("manuscript/") ? words_added(before, after) : 0;
  // A second save of the same file earns no new task, but its words still count: added > 0 alone
  // is enough to have the ledger stored.
  credit(settings, root, file_relpath, kSaveTask, [&](DayRecord& day) {
    day.words += added;
    return day.credit(task_of(file_relpath, kSaveTask)) || added > 0;
  });
}

void credit_task(const settings::SettingsStore& settings, const fs::path& root,
                 std::string_view file_relpath, std::string_view reason) {
  credit(settings, root, file_relpath, reason,
         [&](DayRecord& day) { return day.credit(task_of(file_relpath, reason)); });
}

json daily_progress(const settings::SettingsStore& settings, const fs::path& root) {
  settings::AppSettings app = settings.load();
  DailyTargets targets = targets_for(app.writing_skill_level);
  std::string date = today(app);
  // Adds no credit, yet makes today's record when it is missing and refreshes its targets after a
  // change of skill level. The history below therefore finds today with its current targets.
  Ledger ledger = updated_ledger(root, date, targets, [](DayRecord&) { return false; });

  json history = json::array();
  // Runs from six days back to today, so the oldest comes first: for 2024-03-07 the list starts at
  // 2024-03-01. Days without a record appear with zeros and no hit.
  for (int back = kHistoryDays - 1; back >= 0; --back) {
    std::string day = days_before(date, back);
    const DayRecord* record = ledger.find(day);
    long long words = record ? record->words : 0;
    size_t tasks = record ? record->tasks.size() : 0;
    // A day is measured against the targets it had (days stored before they were kept: today's).
    bool hit = record && words >= record->word_target.value_or(targets.words) &&
               static_cast<long long>(tasks) >= record->task_target.value_or(targets.tasks);
    history.push_back({{"local_date", day}, {"words", words}, {"tasks", tasks}, {"hit", hit}});
  }
  json tasks = json::array();
  const DayRecord* current = ledger.find(date);
  if (current)
    for (const auto& task : current->tasks)
      tasks.push_back({{"file_relpath", task.file_relpath}, {"reason", task.reason}});
  return {{"skill_level", app.writing_skill_level},
          {"today_words", current ? current->words : 0},
          {"word_target", targets.words},
          {"today_tasks", tasks},
          {"task_target", targets.tasks},
          {"today_local_date", date},
          {"sparkline_7day", history}};
}

}  // namespace tessaly::progress
