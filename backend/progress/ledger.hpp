#pragma once
// The writing-progress ledger of a project: one small JSON file in its .tessaly/ folder, written
// atomically, with a record per author's day (words written, tasks credited).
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
  std::string date;          // the author's date, "YYYY-MM-DD"
  long long start_words = 0;  // the manuscript's word count when the day began
  long long words = 0;        // growth since then, never below 0
  std::vector<TaskCredit> tasks;
};

struct Ledger {
  std::optional<long long> last_words;  // the manuscript's word count when last seen
  std::vector<DayRecord> days;          // oldest first

  const DayRecord* find(const std::string& date) const;
  /// Brings `today` up to date with the manuscript's word count (a new day starts from the
  /// count last seen). Returns true when anything changed.
  bool observe(const std::string& today, long long manuscript_words);
  /// Adds a credit to `today` (after observe) unless that file has it already; true when added.
  bool credit(const std::string& today, const TaskCredit& task);
};

/// <project>/.tessaly/progress.json
fs::path ledger_path(const fs::path& root);

/// The stored ledger; an empty one when there is none. A file that cannot be read is moved aside
/// (progress.json.unreadable) so nothing is lost, and a fresh ledger begins.
Ledger load_ledger(const fs::path& root);

/// Stores the ledger atomically, keeping the most recent 400 days.
void store_ledger(const fs::path& root, const Ledger& ledger);

}  // namespace tessaly::progress
