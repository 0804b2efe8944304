/*
 * Adds up AI costs from the spend ledgers, for one book or across the recent ones. The recent list
 * supplies the candidate folders, and each is checked again before its ledger is read. Totals are
 * computed afresh from the ledger lines on each call, and budgets come from the project record or
 * the global settings.
 */
#include "projects/spend.hpp"

#include <map>

#include "ai/spend_ledger.hpp"
#include "core/clock.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "projects/project_meta.hpp"
#include "projects/recent.hpp"

namespace tessaly::projects {
namespace {

using nlohmann::json;

json amount_json(const std::optional<double>& amount) {
  // No amount becomes null, which keeps it distinct from a budget of 0.
  return amount ? json(*amount) : json(nullptr);
}

}  // namespace

std::vector<fs::path> recent_project_roots() {
  std::vector<fs::path> roots;
  for (const json& entry : recent_entries()) {
    // Entries whose folder was not found while the list was refreshed are passed over before the
    // stricter check.
    if (!core::optional_bool(entry, "exists").value_or(false)) continue;
    try {
      roots.push_back(require_project(core::require_string(entry, "root_path")));
    } catch (const core::ApiError&) {
      // Gone or unreadable since the list was written: it spends nothing now.
    }
  }
  return roots;
}

std::optional<double> project_budget(const fs::path& root) {
  try {
    return read_meta(root).ai_monthly_budget_usd;
  } catch (const core::ApiError&) {
    return std::nullopt;
  }
}

json project_spend(const fs::path& root, const std::optional<std::string>& since) {
  const auto lines = ai::read_spend(root);
  json out = ai::summarize_spend(lines, core::now()).to_json();
  out["budget_usd"] = amount_json(project_budget(root));
  if (since) {
    // Ledger times share one fixed form, so text order is time order.
    std::map<std::string, ai::SpendTotal> by_feature;
    ai::SpendTotal total;
    for (const auto& line : lines) {
      // The bound is inclusive: with since 2026-03-01T09:30:00Z a call at 09:29:59Z is skipped and
      // one at 09:30:00Z is counted.
      if (line.time < *since) continue;
      total.add(line);
      by_feature[line.feature].add(line);
    }
    json features = json::object();
    for (const auto& [name, sum] : by_feature) features[name] = sum.to_json();
    out["since"] = {{"total", total.to_json()}, {"by_feature", features}};
  }
  return out;
}

json total_spend(const settings::SettingsStore& settings) {
  // Read once, so that all ledgers are summed for the same month even if it turns during the loop.
  const auto now = core::now();
  ai::SpendTotal month = ai::summarize_spend(ai::read_spend({}), now).month;
  json books = json::array();
  for (const fs::path& root : recent_project_roots()) {
    const ai::SpendTotal book = ai::summarize_spend(ai::read_spend(root), now).month;
    month.add(book);
    // The folder name stands in when the project's record cannot be read, and the book's cost is
    // still reported.
    std::string title = root.filename().string();
    try {
      title = read_meta(root).title;
    } catch (const core::ApiError&) {
    }
    books.push_back({{"root_path", root.string()}, {"title", title}, {"month", book.to_json()}});
  }
  return {{"month", month.to_json()},
          {"books", books},
          {"budget_usd", amount_json(settings.load().ai_monthly_budget_usd)}};
}

}  // namespace tessaly::projects
