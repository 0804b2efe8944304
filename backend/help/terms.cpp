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

bool is_stop_word(std::string_view word) {
  return std::find(std::begin(kStopWords), std::end(kStopWords), word) != std::end(kStopWords);
}

bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

bool ends_with(std::string_view word, std::string_view end) { return word.ends_with(end); }

/// Drops one of a doubled final consonant left by an ending ("runn" → "run").
void undouble(std::string& word) {
  const size_t n = word.size();
  if (n >= 3 && word[n - 1] == word[n - 2] && !is_vowel(word[n - 1]) && word[n - 1] != 'l' &&
      word[n - 1] != 's' && word[n - 1] != 'z')
    word.pop_back();
}

}  // namespace

std::string stem(std::string_view word) {
  std::string out(word);
  if (out.size() <= 3) return out;
  // Plurals and the third person.
  if (ends_with(out, "ies") && out.size() > 4) {
    out.replace(out.size() - 3, 3, "y");
  } else if (ends_with(out, "sses")) {
    out.resize(out.size() - 2);
  } else if (ends_with(out, "ches") || ends_with(out, "shes") || ends_with(out, "xes") ||
             ends_with(out, "zes")) {
    out.resize(out.size() - 2);
  } else if (ends_with(out, "s") && !ends_with(out, "ss") && !ends_with(out, "us") &&
             !ends_with(out, "is")) {
    out.pop_back();
  }
  // Verb endings, when a real stem is left.
  if (ends_with(out, "ing") && out.size() >= 6) {
    out.resize(out.size() - 3);
    undouble(out);
  } else if (ends_with(out, "ed") && out.size() >= 5) {
    out.resize(out.size() - 2);
    undouble(out);
  }
  if (out.size() > 3 && out.back() == 'e') out.pop_back();
  return out;
}

std::vector<std::string> index_terms(std::string_view text) {
  std::vector<std::string> terms;
  std::string word;
  auto flush = [&] {
    if (word.size() >= 2 && !is_stop_word(word)) terms.push_back(stem(word));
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
  flush();
  return terms;
}

}  // namespace tessaly::help
