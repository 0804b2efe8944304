#pragma once
// The writing-progress ledger of a project: one small JSON file in its .tessaly/ folder, written
// atomically, with a record per author's day (words written, tasks credited, the day's targets).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::progress {

namespace fs = std::filesystem;

struct TaskCredit {
  std::string file_relpath;
  std::string reason;
  bool operator==(const TaskCredit&) const = default;
};

struct DayRecord {
  std::string date;    // the author's date, "YYYY-MM-DD"
  long long words = 0;  // the words the author's own saves added that day
  std::vector<TaskCredit> tasks;
  // The day's targets as they were that day (none in ledgers written before they were kept).
  std::optional<long long> word_target;
  std::optional<long long> task_target;

  /// Adds a credit unless that file has it already; true when added.
  bool credit(TaskCredit task);
};

struct Ledger {
  std::vector<DayRecord> days;  // oldest first

  const DayRecord* find(const std::string& date) const;
  /// The record of `date`, made when there is none.
  DayRecord& day(const std::string& date);
};

/// <project>/.tessaly/progress.json
fs::path ledger_path(const fs::path& root);

/// The stored ledger; an empty one when there is none. A file that cannot be read is moved aside
/// (progress.json.unreadable) so nothing is lost, and a fresh ledger begins.
Ledger load_ledger(const fs::path& root);

/// Stores the ledger atomically, keeping the most recent 400 days.
void store_ledger(const fs::path& root, const Ledger& ledger);

}  // namespace tessaly::progress
