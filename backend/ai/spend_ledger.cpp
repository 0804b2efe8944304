/*
 * Keeps a bounded log of AI calls as one JSON object per line and adds it up for display.
 * record_spend rewrites the whole file under a folder lock, while read_spend parses the same rows
 * for summarize_spend. Both go through parse_line, so a row that one skips is skipped by the other
 * too. Times are stored in UTC and converted to local time only to decide the calendar month.
 */
#include "ai/spend_ledger.hpp"

#include <ctime>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/dirs.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/paths.hpp"

namespace tessaly::ai {
namespace {

using nlohmann::json;

// A line is a few hundred bytes; anything longer was not written by the ledger.
constexpr size_t kLedgerLineBytes = 4096;
constexpr auto kThirtyDays = std::chrono::hours(24 * 30);

// An unknown price is written as null, not 0, so that SpendTotal::add can later count the call as
// unpriced instead of free.
json line_json(const SpendLine& line) {
  return {{"time", line.time},
          {"feature", line.feature},
          {"model", line.model},
          {"prompt_tokens", line.prompt_tokens},
          {"completion_tokens", line.completion_tokens},
          {"cost_usd", line.cost_usd ? json(*line.cost_usd) : json(nullptr)}};
}

std::optional<SpendLine> parse_line(std::string_view text) {
  if (text.empty() || text.size() > kLedgerLineBytes) return std::nullopt;
  // The field helpers report a missing or wrong field by throwing ApiError. Turning that into
  // nullopt lets callers skip one damaged row and keep the rest.
  try {
    const json stored = core::parse_object_body(std::string(text));
    SpendLine line;
    line.time = core::require_string(stored, "time");
    line.feature = core::require_string(stored, "feature");
    line.model = core::require_string(stored, "model");
    line.prompt_tokens = core::optional_integer(stored, "prompt_tokens").value_or(0);
    line.completion_tokens = core::optional_integer(stored, "completion_tokens").value_or(0);
    line.cost_usd = core::nullable_amount(stored, "cost_usd");
    return line;
  } catch (const core::ApiError&) {
    return std::nullopt;
  }
}

// The views point into `text`, which must outlive them. "a\nb\n" gives "a" and "b" with no empty
// row after the final newline; a blank line in the middle gives an empty view, which parse_line
// rejects.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::optional<core::TimePoint> parse_ledger_time(const std::string& text) {
  std::tm tm{};
  if (!strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm)) return std::nullopt;
  // The fields are UTC, so timegm is needed; mktime would shift the moment by the local offset.
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

/// Year and month of a moment in the author's local time, as one comparable number.
int local_month(core::TimePoint when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  // March 2026 gives 126 * 12 + 2 = 1514. December 2026 gives 1523 and January 2027 gives 1524, so
  // a new year needs no special case.
  return tm.tm_year * 12 + tm.tm_mon;
}

}  // namespace

fs::path ledger_file(const fs::path& project) {
  if (project.empty()) return core::data_dir() / "ai-ledger.jsonl";
  return core::confine_in(project, ".tessaly", "ai-ledger.jsonl");
}

std::string ledger_time(core::TimePoint when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  // Must stay in step with the format in parse_ledger_time, or summarize_spend would skip the
  // rows.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

void record_spend(const fs::path& project, const SpendLine& line) {
  const fs::path file = ledger_file(project);
  // Held across the read and the write; otherwise two calls finishing together could both read the
  // old rows, and the later write would lose the other's line.
  auto lock = core::lock_folder(file.parent_path().empty() ? fs::path(".") : file.parent_path());
  std::vector<std::string> kept;
  if (auto text = core::read_file(file)) {
    // Parsing is only a test here: a good row is kept as its original text, and a damaged one
    // disappears with this rewrite.
    for (std::string_view row : text_lines(*text))
      if (parse_line(row)) kept.emplace_back(row);
  }
  kept.push_back(line_json(line).dump());
  // With 10,000 rows stored, the new one makes 10,001, so `first` is 1 and the oldest row is
  // dropped.
  const size_t first = kept.size() > kLedgerLines ? kept.size() - kLedgerLines : 0;
  std::string out;
  for (size_t i = first; i < kept.size(); ++i) out += kept[i] + '\n';
  core::write_file_atomic(file, out);
}

std::vector<SpendLine> read_spend(const fs::path& project) {
  std::vector<SpendLine> out;
  const auto text = core::read_file(ledger_file(project));
  if (!text) return out;
  for (std::string_view row : text_lines(*text))
    if (auto line = parse_line(row)) out.push_back(std::move(*line));
  return out;
}

void SpendTotal::add(const SpendLine& line) {
  ++calls;
  prompt_tokens += line.prompt_tokens;
  completion_tokens += line.completion_tokens;
  if (line.cost_usd)
    cost_usd += *line.cost_usd;
  else
    ++unpriced_calls;
}

// Carries unpriced_calls along, so a combined cost still tells how many calls it leaves out.
void SpendTotal::add(const SpendTotal& other) {
  calls += other.calls;
  prompt_tokens += other.prompt_tokens;
  completion_tokens += other.completion_tokens;
  cost_usd += other.cost_usd;
  unpriced_calls += other.unpriced_calls;
}

json SpendTotal::to_json() const {
  return {{"calls", calls},
          {"prompt_tokens", prompt_tokens},
          {"completion_tokens", completion_tokens},
          {"cost_usd", cost_usd},
          {"unpriced_calls", unpriced_calls}};
}

SpendSummary summarize_spend(const std::vector<SpendLine>& lines, core::TimePoint now) {
  SpendSummary out;
  const int this_month = local_month(now);
  for (const SpendLine& line : lines) {
    const auto when = parse_ledger_time(line.time);
    // Skips rows with an unreadable time or one more than a day ahead of `now`.
    if (!when || *when > now + std::chrono::hours(24)) continue;
    // The two periods are tested separately because neither contains the other. At noon on 31
    // March, a call from 09:00 on 1 March counts for the month only; on 2 March, one from 20
    // February counts for the 30 days only.
    if (local_month(*when) == this_month) out.month.add(line);
    if (*when >= now - kThirtyDays) {
      out.last_30_days.add(line);
      out.by_feature[line.feature].add(line);
      out.by_model[line.model].add(line);
    }
  }
  return out;
}

json SpendSummary::to_json() const {
  json features = json::object(), models = json::object();
  for (const auto& [name, total] : by_feature) features[name] = total.to_json();
  for (const auto& [name, total] : by_model) models[name] = total.to_json();
  return {{"month", month.to_json()},
          {"last_30_days", last_30_days.to_json()},
          {"by_feature", features},
          {"by_model", models}};
}

}  // namespace tessaly::ai
