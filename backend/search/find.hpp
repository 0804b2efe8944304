#pragma once
// Finding a literal text in a project's files, with the lines around every hit.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "search/text_match.hpp"

namespace tessaly::search {

namespace fs = std::filesystem;

struct SearchQuery {
  std::string text;
  bool case_sensitive = false;
  bool whole_word = false;
};

/// 400 for a query that cannot be searched (empty, several lines, very long).
void check_query(const SearchQuery& query);

/// Where a hit starts: byte offset in the file, 1-based line, byte column in that line.
struct HitPosition {
  size_t offset = 0;
  size_t line = 0;
  size_t column = 0;
};

struct Hit {
  HitPosition at;
  size_t col = 0;           // in UTF-16 units, as the interface counts
  size_t match_length = 0;  // in UTF-16 units
  std::string context_before, context_match, context_after;  // whole lines, no line break
};

struct FileMatches {
  std::string file_relpath;
  size_t count = 0;        // every hit in the file
  std::vector<Hit> hits;   // listed hits (all, unless the listing was cut)
};

struct SearchResult {
  std::vector<FileMatches> matches;
  size_t total_hits = 0;
  bool truncated = false;  // more hits than listed
};

/// At most this many hits are listed with their lines; the rest are only counted.
constexpr size_t kMaxListedHits = 5000;

/// Every hit in `text`, in order.
std::vector<HitPosition> hit_positions(std::string_view text, const Matcher& matcher);

/// Searches every searchable file of the project (see project_files.hpp).
SearchResult find(const fs::path& root, const SearchQuery& query,
                  size_t max_listed = kMaxListedHits);

}  // namespace tessaly::search
