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
constexpr size_t kMaxLedgerBytes = 4u << 20;

/// Reads the stored form; throws ApiError for anything that is not a ledger.
Ledger parse(const std::string& text) {
  if (text.size() > kMaxLedgerBytes) throw core::unprocessable("The ledger is too large.");
  json stored = core::parse_object_body(text);
  Ledger ledger;
  ledger.last_words = core::optional_integer(stored, "last_words");
  for (const json& day : core::optional_object_list(stored, "days").value_or(std::vector<json>{})) {
    DayRecord record;
    record.date = core::require_string(day, "date");
    record.start_words = core::optional_integer(day, "start_words").value_or(0);
    record.words = std::max(0LL, core::optional_integer(day, "words").value_or(0));
    for (const json& task :
         core::optional_object_list(day, "tasks").value_or(std::vector<json>{})) {
      record.tasks.push_back(
          {core::require_string(task, "file_relpath"), core::require_string(task, "reason")});
    }
    ledger.days.push_back(std::move(record));
  }
  std::stable_sort(ledger.days.begin(), ledger.days.end(),
                   [](const DayRecord& a, const DayRecord& b) { return a.date < b.date; });
  return ledger;
}

json stored_form(const Ledger& ledger) {
  json days = json::array();
  size_t first = ledger.days.size() > kKeptDays ? ledger.days.size() - kKeptDays : 0;
  for (size_t i = first; i < ledger.days.size(); ++i) {
    const DayRecord& day = ledger.days[i];
    json tasks = json::array();
    for (const auto& task : day.tasks)
      tasks.push_back({{"file_relpath", task.file_relpath}, {"reason", task.reason}});
    days.push_back({{"date", day.date},
                    {"start_words", day.start_words},
                    {"words", day.words},
                    {"tasks", tasks}});
  }
  json stored = {{"version", 1}, {"days", days}};
  if (ledger.last_words) stored["last_words"] = *ledger.last_words;
  return stored;
}

}  // namespace

const DayRecord* Ledger::find(const std::string& date) const {
  for (const auto& day : days)
    if (day.date == date) return &day;
  return nullptr;
}

bool Ledger::observe(const std::string& today, long long manuscript_words) {
  bool changed = last_words != manuscript_words;
  auto day = std::find_if(days.begin(), days.end(),
                          [&](const DayRecord& record) { return record.date == today; });
  if (day == days.end()) {
    DayRecord record{today, last_words.value_or(manuscript_words), 0, {}};
    auto place =
        std::upper_bound(days.begin(), days.end(), record,
                         [](const DayRecord& a, const DayRecord& b) { return a.date < b.date; });
    day = days.insert(place, std::move(record));
    changed = true;
  }
  long long words = std::max(0LL, manuscript_words - day->start_words);
  changed = changed || words != day->words;
  day->words = words;
  last_words = manuscript_words;
  return changed;
}

bool Ledger::credit(const std::string& today, const TaskCredit& task) {
  for (auto& day : days) {
    if (day.date != today) continue;
    if (std::find(day.tasks.begin(), day.tasks.end(), task) != day.tasks.end()) return false;
    day.tasks.push_back(task);
    return true;
  }
  return false;
}

fs::path ledger_path(const fs::path& root) {
  return core::confine_in(root, ".tessaly", "progress.json");
}

Ledger load_ledger(const fs::path& root) {
  const fs::path path = ledger_path(root);
  auto text = core::read_file(path);
  if (!text) return {};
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
