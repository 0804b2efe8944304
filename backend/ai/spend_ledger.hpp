#pragma once
// What the author's AI calls cost, one line per provider call: a project's own ledger in
// `.tessaly/ai-ledger.jsonl`, calls outside a project (help) in the data folder. Nothing of the
// text sent is kept; the file keeps the newest lines only.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/clock.hpp"

namespace tessaly::ai {

namespace fs = std::filesystem;

/// Who asks for a call and what the author allowed: the feature that is named in the ledger, the
/// project whose ledger and budget it counts against (empty outside a project), and whether the
/// author said yes to spending past the budget.
struct SpendTag {
  std::string feature;
  fs::path project;
  bool over_budget_ok = false;
};

struct SpendLine {
  std::string time;  // UTC, 2026-03-01T09:30:00Z
  std::string feature;
  std::string model;
  long long prompt_tokens = 0;
  long long completion_tokens = 0;
  std::optional<double> cost_usd;  // nullopt when the model's price is unknown
};

/// The most lines a ledger keeps; older ones go first.
inline constexpr size_t kLedgerLines = 10'000;

/// The ledger of a project folder, or the one for calls made outside any project.
fs::path ledger_file(const fs::path& project);

/// Appends one line, rewriting the file atomically (and dropping the oldest lines past the bound).
void record_spend(const fs::path& project, const SpendLine& line);

/// Every readable line, oldest first; damaged lines are skipped.
std::vector<SpendLine> read_spend(const fs::path& project);

/// Sums over a set of calls.
struct SpendTotal {
  long long calls = 0;
  long long prompt_tokens = 0;
  long long completion_tokens = 0;
  double cost_usd = 0;
  long long unpriced_calls = 0;  // calls whose price was unknown (not in cost_usd)

  void add(const SpendLine& line);
  void add(const SpendTotal& other);
  nlohmann::json to_json() const;
};

/// This calendar month (local time) and the last 30 days, the latter by feature and by model.
struct SpendSummary {
  SpendTotal month;
  SpendTotal last_30_days;
  std::map<std::string, SpendTotal> by_feature;
  std::map<std::string, SpendTotal> by_model;

  nlohmann::json to_json() const;
};

SpendSummary summarize_spend(const std::vector<SpendLine>& lines, core::TimePoint now);

/// The line's time as the ledger writes it.
std::string ledger_time(core::TimePoint when);

}  // namespace tessaly::ai
