#include "progress/words_written.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "documents/word_count.hpp"

namespace tessaly::progress {
namespace {

/// The lines where the two texts differ: the common lines before and after are cut off, since
/// their words are in both and cancel out. A save of a long chapter usually changes a few lines,
/// so only those are split into words.
std::pair<std::string_view, std::string_view> changed_lines(std::string_view before,
                                                            std::string_view after) {
  const size_t shorter = std::min(before.size(), after.size());
  size_t head = static_cast<size_t>(
      std::mismatch(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(shorter),
                    after.begin())
          .first -
      before.begin());
  size_t tail = static_cast<size_t>(
      std::mismatch(before.rbegin(), before.rbegin() + static_cast<std::ptrdiff_t>(shorter - head),
                    after.rbegin())
          .first -
      before.rbegin());
  // Whole lines only: a word's meaning (a list number opening a line) depends on where its line
  // starts, and a cut inside a word would make two.
  const size_t line_start = before.substr(0, head).rfind('\n');
  head = line_start == std::string_view::npos ? 0 : line_start + 1;
  while (tail > 0 && before[before.size() - tail] != '\n') --tail;
  return {before.substr(head, before.size() - head - tail),
          after.substr(head, after.size() - head - tail)};
}

}  // namespace

long long words_added(std::string_view before, std::string_view after) {
  std::tie(before, after) = changed_lines(before, after);
  std::unordered_map<std::string_view, long long> surplus;  // after's count minus before's
  for (documents::WordScanner words(after); auto word = words.next();) ++surplus[*word];
  for (documents::WordScanner words(before); auto word = words.next();) {
    auto found = surplus.find(*word);
    if (found != surplus.end()) --found->second;
  }
  long long added = 0;
  for (const auto& [word, count] : surplus)
    if (count > 0) added += count;
  return added;
}

}  // namespace tessaly::progress
