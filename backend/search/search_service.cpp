/*
 * Runs searches, remembers where their hits were, and replaces chosen hits or restores a snapshot.
 * A replace goes in stages: it recalls the positions of an earlier find, plans the new text of
 * each chosen file in memory, takes a snapshot, and then writes file by file. Stale matches are
 * refused while planning, before the project is touched. Replace and restore hold the folder lock,
 * while the mutex guards just the list of remembered searches. Both drop the project's remembered
 * searches, so another replace needs a new find.
 */
#include "search/search_service.hpp"

#include <algorithm>
#include <set>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "documents/document_saves.hpp"
#include "search/project_files.hpp"
#include "search/snapshots.hpp"

namespace tessaly::search {
namespace {

// Shared by all projects: the 17th distinct search pushes out the oldest.
constexpr size_t kSearchesRemembered = 16;

core::ApiError stale() {
  return core::conflict(
      "The files changed since this search, so the matches are out of date. Search again, "
      "then replace.");
}

bool same_query(const SearchQuery& a, const SearchQuery& b) {
  return a.text == b.text && a.case_sensitive == b.case_sensitive && a.whole_word == b.whole_word;
}

// The text in `before` serves three ends: hits are located in it, the snapshot stores it, and it
// is compared with the disk just before writing.
struct PlannedFile {
  std::string relpath;
  fs::path path;
  std::string before;
  std::string after;
  size_t replacements = 0;
};

/// The file's text with the chosen hits replaced, each checked to still hold the query where the
/// search found it.
PlannedFile plan_file(const fs::path& path, const std::string& relpath,
                      const std::vector<std::pair<size_t, size_t>>& seen,
                      const std::set<long long>& chosen, const Matcher& matcher,
                      const std::string& replacement) {
  PlannedFile plan{relpath, path, {}, {}, 0};
  if (!read_text_file(plan.path, plan.before)) throw stale();
  // Searches are remembered by line and column, so the file is scanned again to get byte offsets.
  // An edit elsewhere that leaves a chosen hit at its line and column is accepted, and the offset
  // comes from the fresh text.
  std::map<std::pair<size_t, size_t>, size_t> now;  // (line, column) → offset
  for (const auto& hit : hit_positions(plan.before, matcher))
    now[{hit.line, hit.column}] = hit.offset;

  std::vector<size_t> offsets;
  for (long long index : chosen) {
    if (index < 0 || static_cast<size_t>(index) >= seen.size()) throw stale();
    auto found = now.find(seen[static_cast<size_t>(index)]);
    if (found == now.end()) throw stale();
    offsets.push_back(found->second);
  }
  // The splice below needs ascending offsets, or `offset - copied` would wrap around. Offsets
  // refer to `before`, so the replacement's length does not shift them. With "a cat, a cat" and
  // offsets 2 and 9, it copies "a ", adds the replacement, goes on from 5 with ", a ", adds it
  // again and ends at 12.
  std::sort(offsets.begin(), offsets.end());
  size_t copied = 0;
  for (size_t offset : offsets) {
    plan.after.append(plan.before, copied, offset - copied);
    plan.after += replacement;
    copied = offset + matcher.query_bytes();
  }
  plan.after.append(plan.before, copied);
  plan.replacements = offsets.size();
  return plan;
}

/// Writes the planned text unless the file changed since it was planned (another program wrote
/// it while the replace ran): then it is left as it is.
void write_planned(const fs::path& root, const PlannedFile& plan) {
  std::string now;
  // A file that can no longer be read counts as changed too.
  if (!read_text_file(plan.path, now) || now != plan.before)
    throw core::conflict("It changed on disk while the replace ran, so it was left as it is.");
  documents::save_project_file(root, plan.relpath, plan.after);
}

/// Whether the planned text reached the disk, also when a later step of its save failed.
bool written(const PlannedFile& plan) {
  std::string now;
  return read_text_file(plan.path, now) && now == plan.after;
}

/// The refusal of a replace that changed no file: the first failure's status, every file named.
core::ApiError nothing_replaced(const std::vector<ReplaceFailure>& failed, int status) {
  // Needs at least one failure. That holds because each planned file ends up in either `files` or
  // `failed`, and a replace without plans is refused earlier.
  std::string detail = fmt::format("Nothing was replaced. {}: {}", failed.front().file_relpath,
                                   failed.front().reason);
  if (failed.size() > 1)
    detail += fmt::format(" ({} more files could not be changed either.)", failed.size() - 1);
  return core::ApiError(status, std::move(detail))
      .with_members({{"failed", failures_json(failed)}, {"files", nlohmann::json::array()}});
}

}  // namespace

nlohmann::json failures_json(const std::vector<ReplaceFailure>& failed) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& failure : failed)
    list.push_back({{"file_relpath", failure.file_relpath}, {"reason", failure.reason}});
  return list;
}

SearchResult SearchService::find(const fs::path& root, const SearchQuery& query) {
  SearchResult result = search::find(root, query);
  Remembered search{root, query, {}};
  for (const auto& file : result.matches) {
    // Positions keep the order of the listed hits, so a client's hit index can be used directly as
    // an index here.
    auto& positions = search.positions[file.file_relpath];
    for (const auto& hit : file.hits) positions.emplace_back(hit.at.line, hit.at.column);
  }
  remember(std::move(search));
  return result;
}

ReplaceResult SearchService::replace(const fs::path& root, const SearchQuery& query,
                                     const std::string& replacement,
                                     const std::vector<ReplaceSelection>& selections) {
  check_query(query);
  auto lock = core::lock_folder(root);
  // This is a copy, so it stays valid after forget() drops the remembered search below.
  auto positions = recall(root, query);
  if (!positions) throw stale();

  // One entry per file, in the order first named.
  std::vector<std::string> order;
  std::map<std::string, std::set<long long>> chosen;
  std::map<std::string, fs::path> paths;  // each checked to be a file search reads
  // A file named twice is merged: a.md [0, 2], b.md [1], a.md [2, 3] gives the order a.md, b.md
  // and the set {0, 2, 3} for a.md.
  for (const auto& selection : selections) {
    paths[selection.file_relpath] = require_searchable(root, selection.file_relpath);
    if (!chosen.contains(selection.file_relpath)) order.push_back(selection.file_relpath);
    chosen[selection.file_relpath].insert(selection.hit_indices.begin(),
                                          selection.hit_indices.end());
  }
  const Matcher matcher(query.text, query.case_sensitive, query.whole_word);
  // Every file is planned before the first write, so a stale hit in the last one still leaves the
  // project unchanged.
  std::vector<PlannedFile> plans;
  for (const auto& relpath : order) {
    if (chosen[relpath].empty()) continue;
    auto seen = positions->find(relpath);
    if (seen == positions->end()) throw stale();
    plans.push_back(
        plan_file(paths[relpath], relpath, seen->second, chosen[relpath], matcher, replacement));
  }
  if (plans.empty()) throw core::bad_request("Choose at least one match to replace.");

  std::vector<FileCopy> copies;
  for (const auto& plan : plans) copies.push_back({plan.relpath, plan.before});
  ReplaceResult result;
  result.snapshot_dir = take_snapshot(root, copies);
  // From the first write on, the old positions no longer fit. Doing this after the snapshot keeps
  // the search usable if taking the snapshot throws.
  forget(root);
  int first_status = 0;
  for (const auto& plan : plans) {
    try {
      write_planned(root, plan);
    } catch (const std::exception& error) {
      // One file that cannot be written does not hold back the others; the reply names it.
      if (!written(plan)) {
        // Errors that are not an ApiError count as 500. Zero means no failure yet, so the first
        // failure's status is kept.
        const auto* api_error = dynamic_cast<const core::ApiError*>(&error);
        result.failed.push_back({plan.relpath, error.what()});
        if (!first_status) first_status = api_error ? api_error->status() : 500;
        continue;
      }
    }
    // Also reached when the save threw but the new text is on disk.
    result.replacements_made += plan.replacements;
    result.files.push_back(plan.relpath);
  }
  result.files_modified = result.files.size();
  // Must come before the throw below: with no changed files it deletes the snapshot, which would
  // otherwise stay behind.
  if (!result.failed.empty()) keep_in_snapshot(result.snapshot_dir, result.files);
  if (result.files.empty()) throw nothing_replaced(result.failed, first_status);
  return result;
}

std::vector<std::string> SearchService::restore(const fs::path& root,
                                                std::string_view snapshot_dir) {
  auto lock = core::lock_folder(root);
  auto restored = restore_snapshot(root, snapshot_dir);
  forget(root);
  return restored;
}

void SearchService::remember(Remembered search) {
  std::lock_guard guard(mutex_);
  // Dropping the equal entry first moves a repeated search to the front with fresh positions,
  // without using a second place.
  std::erase_if(recent_, [&](const Remembered& old) {
    return old.root == search.root && same_query(old.query, search.query);
  });
  recent_.push_front(std::move(search));
  if (recent_.size() > kSearchesRemembered) recent_.pop_back();
}

std::optional<SearchService::Positions> SearchService::recall(const fs::path& root,
                                                              const SearchQuery& query) {
  std::lock_guard guard(mutex_);
  for (const auto& search : recent_)
    if (search.root == root && same_query(search.query, query)) return search.positions;
  return std::nullopt;
}

// Goes by project alone, since a changed file can move the hits of other queries as well.
void SearchService::forget(const fs::path& root) {
  std::lock_guard guard(mutex_);
  std::erase_if(recent_, [&](const Remembered& old) { return old.root == root; });
}

}  // namespace tessaly::search
