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

#include "search/find.hpp"

namespace tessaly::search {

namespace fs = std::filesystem;

struct ReplaceSelection {
  std::string file_relpath;
  std::vector<long long> hit_indices;  // positions in that file's listed hits
};

struct ReplaceResult {
  fs::path snapshot_dir;
  size_t files_modified = 0;
  size_t replacements_made = 0;
  std::vector<std::string> files;  // the changed files, project-relative
};

class SearchService {
 public:
  /// Finds the query in the project (`root` canonical) and remembers where its hits were.
  SearchResult find(const fs::path& root, const SearchQuery& query);

  /// Replaces the chosen hits of the last search for the same query. Takes a snapshot of every
  /// file first. 409 when no such search is remembered or a chosen hit no longer holds the query
  /// where it was; then nothing is written.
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
