#include "help/terms.hpp"

#include <algorithm>
#include <iterator>

namespace tessaly::help {
namespace {

// Words too common to tell one guide section from another, questions' own words included.
constexpr std::string_view kStopWords[] = {
    "a",      "about", "above", "after",   "again", "all",   "also",   "am",    "an",      "and",
    "any",    "are",   "as",    "at",      "be",    "been",  "before", "being", "below",   "both",
    "but",    "by",    "can",   "could",   "did",   "do",    "does",   "doing", "done",    "each",
    "either", "else",  "for",   "from",    "get",   "gets",  "got",    "had",   "has",     "have",
    "having", "he",    "her",   "here",    "hers",  "him",   "his",    "how",   "i",       "if",
    "in",     "into",  "is",    "it",      "its",   "just",  "me",     "might", "more",    "most",
    "much",   "must",  "my",    "need",    "no",    "nor",   "not",    "now",   "of",      "off",
    "on",     "once",  "one",   "only",    "or",    "other", "our",    "out",   "over",    "own",
    "please", "same",  "she",   "should",  "so",    "some",  "such",   "than",  "that",    "the",
    "their",  "them",  "then",  "there",   "these", "they",  "this",   "those", "through", "to",
    "too",    "under", "until", "up",      "us",    "very",  "want",   "was",   "way",     "we",
    "were",   "what",  "when",  "where",   "which", "while", "who",    "why",   "will",    "with",
    "would",  "you",   "your",  "tessaly", "use",   "using", "yes",    "ok"};

// The comparison is exact and the list is lower case, so callers must lower the word first, as
// question_words does.
bool is_stop_word(std::string_view word) {
  return std::find(std::begin(kStopWords), std::end(kStopWords), word) != std::end(kStopWords);
}

// Bytes from 0x80 up count as word bytes, so a multi-byte UTF-8 character is never split between
// two words.
bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

}  // namespace

std::vector<std::string> question_words(std::string_view text) {
  std::vector<std::string> terms;
  std::string word;
  auto flush = [&] {
    // The length is in bytes: a lone "x" is dropped, while a lone "é" has two bytes and stays. An
    // empty buffer, as between two separators in a row, fails the same test.
    if (word.size() >= 2 && !is_stop_word(word)) terms.push_back(word);
    word.clear();
  };
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_word_byte(c)) {
      word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : ch;
    } else {
      flush();
    }
  }
  // A word that ends the text has no separator after it, so it is flushed here.
  flush();
  return terms;
}

}  // namespace tessaly::help
