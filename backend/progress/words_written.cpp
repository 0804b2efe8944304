#include "progress/words_written.hpp"

#include <string>
#include <unordered_map>

#include "documents/word_count.hpp"

namespace tessaly::progress {

long long words_added(std::string_view before, std::string_view after) {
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
