/*
 * Searches the project's files for one literal text in two passes. The first scans files and
 * collects the byte offsets of hits, sharing the work between two threads when there are more than
 * a few files. The second runs on the calling thread in file order, turns offsets into lines,
 * columns and context, and applies the limit on listed hits. Line numbers are counted onward from
 * the previous hit, so offsets must arrive in ascending order.
 */
#include "search/find.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/error.hpp"
#include "search/project_files.hpp"
#include "search/text_memo.hpp"

namespace tessaly::search {
namespace {

constexpr size_t kMaxQueryBytes = 1000;

struct Line {
  size_t start = 0;
  size_t end = 0;  // at the line break (or the end of the text)
};

Line line_around(std::string_view text, size_t pos) {
  const char* data = text.data();
  // memrchr looks only at the bytes before pos. A pos that sits on a line break therefore belongs
  // to the line that break ends, which list_hits uses to reach the line before.
  const void* back = pos > 0 ? memrchr(data, '\n', pos) : nullptr;
  const void* forward = std::memchr(data + pos, '\n', text.size() - pos);
  return {back ? static_cast<size_t>(static_cast<const char*>(back) - data) + 1 : 0,
          forward ? static_cast<size_t>(static_cast<const char*>(forward) - data) : text.size()};
}

/// Line breaks in [from, to), found with memchr (far faster than a byte loop on long lines).
size_t count_breaks(const char* from, const char* to) {
  size_t breaks = 0;
  while (from < to) {
    const void* found = std::memchr(from, '\n', static_cast<size_t>(to - from));
    if (!found) break;
    ++breaks;
    from = static_cast<const char*>(found) + 1;
  }
  return breaks;
}

std::string line_text(std::string_view text, Line line) {
  std::string_view view = text.substr(line.start, line.end - line.start);
  // In files with CRLF breaks the carriage return sits before the break and would otherwise end up
  // in the context text.
  if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
  return std::string(view);
}

/// The hits at `starts` (byte offsets, ascending) with their lines.
std::vector<Hit> list_hits(std::string_view text, const std::vector<size_t>& starts,
                           size_t query_bytes) {
  std::vector<Hit> hits;
  hits.reserve(starts.size());
  size_t line = 1;
  size_t counted_to = 0;
  for (size_t start : starts) {
    // Only the stretch since the last hit is counted, so a file with many hits is still walked
    // just once for its line numbers.
    line += count_breaks(text.data() + counted_to, text.data() + start);
    counted_to = start;
    Line here = line_around(text, start);
    Hit hit;
    hit.at = {start, line, start - here.start};
    // Byte and UTF-16 columns part after non-ASCII text: in "né x" the x has byte column 4 but col
    // 3, as é takes two bytes and one unit.
    hit.col = utf16_length(text.substr(here.start, start - here.start));
    hit.match_length = utf16_length(text.substr(start, query_bytes));
    hit.context_match = line_text(text, here);
    if (here.start > 0) hit.context_before = line_text(text, line_around(text, here.start - 1));
    // An end short of the text's size means a break sits there, so the next line starts one byte
    // on. After a final break that line is empty.
    if (here.end < text.size()) hit.context_after = line_text(text, line_around(text, here.end + 1));
    hits.push_back(std::move(hit));
  }
  return hits;
}

}  // namespace

void check_query(const SearchQuery& query) {
  if (query.text.empty()) throw core::bad_request("Enter the text to search for.");
  if (query.text.find_first_of("\r\n") != std::string::npos)
    throw core::bad_request("The search text must be on one line.");
  if (query.text.size() > kMaxQueryBytes)
    throw core::bad_request("The search text is too long (at most 1000 characters).");
}

std::vector<HitPosition> hit_positions(std::string_view text, const Matcher& matcher) {
  std::vector<HitPosition> positions;
  size_t line = 1;
  size_t counted_to = 0;
  size_t line_start = 0;
  matcher.for_each(text, [&](size_t start) {
    // Walks the breaks since the last hit, moving line_start past each. With no break in between,
    // line and line_start carry over, as for two hits on one line.
    for (const char* p = text.data() + counted_to;;) {
      const void* next = std::memchr(p, '\n', text.data() + start - p);
      if (!next) break;
      ++line;
      p = static_cast<const char*>(next) + 1;
      line_start = p - text.data();
    }
    counted_to = start;
    positions.push_back({start, line, start - line_start});
    return true;
  });
  return positions;
}

SearchResult find(const fs::path& root, const SearchQuery& query, size_t max_listed) {
  check_query(query);
  const Matcher matcher(query.text, query.case_sensitive, query.whole_word);
  const std::vector<std::string> files = searchable_files(root);
  const OpenFolder project(root);

  // One scan per file, on two threads; files with hits keep their text for the listing.
  std::vector<std::vector<size_t>> starts(files.size());
  std::vector<std::shared_ptr<const std::string>> texts(files.size());
  const std::string prefix = root.string() + '/';
  auto scan_files = [&](size_t first, size_t step) {
    for (size_t i = first; i < files.size(); i += step) {
      auto text = searched_texts().text(project.fd(), files[i].c_str(), prefix + files[i]);
      if (!text) continue;
      matcher.for_each(*text, [&](size_t start) { return starts[i].push_back(start), true; });
      if (!starts[i].empty()) texts[i] = std::move(text);
    }
  };
  if (files.size() > 8) {
    // The helper takes files 1, 3, 5 and so on while this thread takes 0, 2, 4. Both use the
    // matcher, the open folder and the text memo at once, and the join must come before the
    // results are read.
    std::thread helper(scan_files, 1, 2);
    scan_files(0, 2);
    helper.join();
  } else {
    scan_files(0, 1);
  }

  SearchResult result;
  size_t listed = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    if (starts[i].empty()) continue;
    size_t count = starts[i].size();
    // listed never exceeds max_listed, so the subtraction cannot wrap. With a limit of 5000 and
    // files of 4990 and 30 hits, the second lists 10, keeps count 30 and sets truncated. Later
    // files with hits still appear, with none listed.
    starts[i].resize(std::min(count, max_listed - listed));
    FileMatches file{files[i], count, list_hits(*texts[i], starts[i], matcher.query_bytes())};
    listed += file.hits.size();
    result.total_hits += file.count;
    if (file.hits.size() < file.count) result.truncated = true;
    result.matches.push_back(std::move(file));
  }
  return result;
}

}  // namespace tessaly::search
