#pragma once
// Project search and replace. The service remembers where the hits of recent searches were, so
// a replace changes exactly the hits the author saw, or nothing when a file changed since.
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "search/find.hpp"

namespace tessaly::search {

namespace fs = std::filesystem;

struct ReplaceSelection {
  std::string file_relpath;
  std::vector<long long> hit_indices;  // positions in that file's listed hits
};

/// A file a replace planned to change but could not, and why; it was left as it was.
struct ReplaceFailure {
  std::string file_relpath;
  std::string reason;
};

struct ReplaceResult {
  fs::path snapshot_dir;  // holds the files in `files` as they were before
  size_t files_modified = 0;
  size_t replacements_made = 0;
  std::vector<std::string> files;  // the changed files, project-relative
  std::vector<ReplaceFailure> failed;
};

/// [{file_relpath, reason}, …] as replies carry them.
nlohmann::json failures_json(const std::vector<ReplaceFailure>& failed);

class SearchService {
 public:
  /// Finds the query in the project (`root` canonical) and remembers where its hits were.
  SearchResult find(const fs::path& root, const SearchQuery& query);

  /// Replaces the chosen hits of the last search for the same query. Takes a snapshot of every
  /// file first. 409 when no such search is remembered or a chosen hit no longer holds the query
  /// where it was; then nothing is written. A file that cannot be written (or that changed on
  /// disk while the replace ran) is listed in `failed` and the others are still written; the
  /// snapshot keeps only the changed ones. When no file could be written, the first failure is
  /// thrown, naming every file in its `failed` member, and no snapshot is kept.
  ReplaceResult replace(const fs::path& root, const SearchQuery& query,
                        const std::string& replacement,
                        const std::vector<ReplaceSelection>& selections);

  /// Puts back the files of a snapshot; returns their project-relative paths.
  std::vector<std::string> restore(const fs::path& root, std::string_view snapshot_dir);

 private:
  // Hit positions (line, byte column) of each listed file.
  using Positions = std::map<std::string, std::vector<std::pair<size_t, size_t>>>;
  struct Remembered {
    fs::path root;
    SearchQuery query;
    Positions positions;
  };

  void remember(Remembered search);
  std::optional<Positions> recall(const fs::path& root, const SearchQuery& query);
  void forget(const fs::path& root);

  std::mutex mutex_;
  std::deque<Remembered> recent_;  // newest first
};

}  // namespace tessaly::search
