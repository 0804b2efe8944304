/*
 * Converts the progress ledger between its JSON file and day records, and looks records up by
 * date. Days are sorted on loading and day() inserts at the right place, so the order holds for as
 * long as records are added through it. Both the binary search and the trimming of old days rely
 * on that order. Nothing here takes a lock; a caller that loads, changes and stores must hold one
 * across all three steps.
 */
#include "progress/ledger.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"

namespace tessaly::progress {
namespace {

using nlohmann::json;

constexpr size_t kKeptDays = 400;
// 4 MiB, compared before the text is parsed, so an oversized file costs no parsing.
constexpr size_t kMaxLedgerBytes = 4u << 20;

/// Reads the stored form; throws ApiError for anything that is not a ledger.
Ledger parse(const std::string& text) {
  if (text.size() > kMaxLedgerBytes) throw core::unprocessable("The ledger is too large.");
  json stored = core::parse_object_body(text);
  // Ledgers of earlier versions also hold "last_words" and "start_words" (the day's words were
  // the book's growth then); their days read as they were stored.
  Ledger ledger;
  for (const json& day : core::optional_object_list(stored, "days").value_or(std::vector<json>{})) {
    DayRecord record;
    record.date = core::require_string(day, "date");
    // Missing words read as 0 and negative ones are raised to 0. Missing targets stay empty
    // instead, so that a reader can tell "not recorded" from a target of 0.
    record.words = std::max(0LL, core::optional_integer(day, "words").value_or(0));
    record.word_target = core::optional_integer(day, "word_target");
    record.task_target = core::optional_integer(day, "task_target");
    for (const json& task :
         core::optional_object_list(day, "tasks").value_or(std::vector<json>{})) {
      record.tasks.push_back(
          {core::require_string(task, "file_relpath"), core::require_string(task, "reason")});
    }
    ledger.days.push_back(std::move(record));
  }
  // Year-first, zero-padded dates sort correctly as text. The sort is stable, so of two records
  // with the same date the one earlier in the file stays in front, and both find() and day() pick
  // that one.
  std::stable_sort(ledger.days.begin(), ledger.days.end(),
                   [](const DayRecord& a, const DayRecord& b) { return a.date < b.date; });
  return ledger;
}

json stored_form(const Ledger& ledger) {
  json days = json::array();
  // Drops from the front, where the oldest days are: with 405 days, writing starts at index 5. The
  // ledger in memory keeps them all.
  size_t first = ledger.days.size() > kKeptDays ? ledger.days.size() - kKeptDays : 0;
  for (size_t i = first; i < ledger.days.size(); ++i) {
    const DayRecord& day = ledger.days[i];
    json tasks = json::array();
    for (const auto& task : day.tasks)
      tasks.push_back({{"file_relpath", task.file_relpath}, {"reason", task.reason}});
    json record = {{"date", day.date}, {"words", day.words}, {"tasks", tasks}};
    if (day.word_target) record["word_target"] = *day.word_target;
    if (day.task_target) record["task_target"] = *day.task_target;
    days.push_back(std::move(record));
  }
  return {{"version", 2}, {"days", days}};
}

}  // namespace

const DayRecord* Ledger::find(const std::string& date) const {
  for (const auto& day : days)
    if (day.date == date) return &day;
  return nullptr;
}

// The returned reference points into the vector, so a later call that inserts another day can make
// it invalid. Finish with one record before asking for the next.
DayRecord& Ledger::day(const std::string& date) {
  auto place = std::lower_bound(days.begin(), days.end(), date,
                                [](const DayRecord& a, const std::string& b) { return a.date < b; });
  if (place != days.end() && place->date == date) return *place;
  DayRecord record;
  record.date = date;
  return *days.insert(place, std::move(record));
}

// Compares file and reason together: the same file may earn a second credit that day for a
// different reason.
bool DayRecord::credit(TaskCredit task) {
  if (std::find(tasks.begin(), tasks.end(), task) != tasks.end()) return false;
  tasks.push_back(std::move(task));
  return true;
}

fs::path ledger_path(const fs::path& root) {
  return core::confine_in(root, ".tessaly", "progress.json");
}

Ledger load_ledger(const fs::path& root) {
  const fs::path path = ledger_path(root);
  auto text = core::read_file(path);
  if (!text) return {};
  // Only an ApiError leads to the move aside and a fresh ledger; any other exception goes on to
  // the caller.
  try {
    return parse(*text);
  } catch (const core::ApiError& error) {
    core::log_error("progress ledger {} is unreadable ({}); starting a new one", path.string(),
                    error.detail());
    std::error_code ec;
    fs::rename(path, fs::path(path).concat(".unreadable"), ec);
    return {};
  }
}

void store_ledger(const fs::path& root, const Ledger& ledger) {
  core::write_file_atomic(ledger_path(root), stored_form(ledger).dump(1));
}

}  // namespace tessaly::progress
