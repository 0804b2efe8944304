#include "progress/daily.hpp"

#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "documents/word_count.hpp"
#include "progress/author_day.hpp"
#include "progress/ledger.hpp"
#include "progress/skill_targets.hpp"

namespace tessaly::progress {
namespace {

using nlohmann::json;

constexpr int kHistoryDays = 7;

std::string today(const settings::AppSettings& app) {
  return author_date(core::now(), app.day_rollover_hour);
}

/// Loads the ledger, brings today up to date, lets `change` add to it and stores it when
/// anything changed. Runs under the project's lock.
template <typename Change>
Ledger updated_ledger(const fs::path& root, const std::string& date, Change change) {
  auto lock = core::lock_folder(root);
  Ledger ledger = load_ledger(root);
  auto words = static_cast<long long>(documents::manuscript_word_count(root));
  bool changed = ledger.observe(date, words);
  changed = change(ledger) || changed;
  if (changed) store_ledger(root, ledger);
  return ledger;
}

}  // namespace

void credit_task(const settings::SettingsStore& settings, const fs::path& root,
                 std::string_view file_relpath, std::string_view reason) {
  try {
    std::string date = today(settings.load());
    TaskCredit task{std::string(file_relpath), std::string(reason)};
    updated_ledger(root, date, [&](Ledger& ledger) { return ledger.credit(date, task); });
  } catch (const std::exception& error) {
    core::log_error("crediting {} ({}) failed: {}", std::string(file_relpath), std::string(reason),
                    error.what());
  }
}

json daily_progress(const settings::SettingsStore& settings, const fs::path& root) {
  settings::AppSettings app = settings.load();
  DailyTargets targets = targets_for(app.writing_skill_level);
  std::string date = today(app);
  Ledger ledger = updated_ledger(root, date, [](Ledger&) { return false; });

  auto hit = [&](long long words, size_t tasks) {
    return words >= targets.words && static_cast<long long>(tasks) >= targets.tasks;
  };
  json history = json::array();
  for (int back = kHistoryDays - 1; back >= 0; --back) {
    std::string day = days_before(date, back);
    const DayRecord* record = ledger.find(day);
    long long words = record ? record->words : 0;
    size_t tasks = record ? record->tasks.size() : 0;
    history.push_back({{"local_date", day}, {"words", words}, {"tasks", tasks}, {"hit", hit(words, tasks)}});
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
