#pragma once
// What the author's AI calls cost, book by book and across the recent books, with the budgets
// the AI service holds them to.
#include <filesystem>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/settings_store.hpp"

namespace tessaly::projects {

namespace fs = std::filesystem;

/// The recent projects still on disk.
std::vector<fs::path> recent_project_roots();

/// The book's monthly budget; nothing when it has none or its settings cannot be read.
std::optional<double> project_budget(const fs::path& root);

/// This month and the last 30 days of the book (by feature and by model), its budget, and when
/// `since` is given (2026-03-01T09:30:00Z) the calls made since then by feature.
nlohmann::json project_spend(const fs::path& root, const std::optional<std::string>& since);

/// This month across the recent books and the calls made outside a book, with the global budget.
nlohmann::json total_spend(const settings::SettingsStore& settings);

}  // namespace tessaly::projects
