#include "help/help_query.hpp"

#include <algorithm>
#include <set>

#include "help/terms.hpp"

namespace tessaly::help {
namespace {

// An earlier question's terms together weigh at most this much, and each at most kHistoryTerm.
constexpr double kHistoryBudget = 1.5;
constexpr double kHistoryTerm = 0.35;
constexpr size_t kHistoryQuestions = 3;
// A question word repeated still counts at most this much.
constexpr double kQuestionCap = 2.0;
// Sections scoring under this share of the best one are left out.
constexpr double kShareOfBest = 0.4;
// A score below this is chance, not a match (one history word in one section).
constexpr double kMinimumScore = 0.5;

}  // namespace

std::vector<HelpMessage> history_window(std::vector<HelpMessage> history) {
  if (history.size() > kHistoryWindow)
    history.erase(history.begin(), history.end() - static_cast<long>(kHistoryWindow));
  return history;
}

QueryTerms help_query(std::string_view question, const std::vector<HelpMessage>& history) {
  QueryTerms query;
  for (const auto& term : question_words(question))
    query[term] = std::min(kQuestionCap, query[term] + 1.0);

  size_t taken = 0;
  for (auto it = history.rbegin(); it != history.rend() && taken < kHistoryQuestions; ++it) {
    if (it->role != "user") continue;
    ++taken;
    auto terms = question_words(it->content);
    std::set<std::string> distinct(terms.begin(), terms.end());
    if (distinct.empty()) continue;
    const double each = std::min(kHistoryTerm, kHistoryBudget / distinct.size());
    for (const auto& term : distinct) query[term] += each;
  }
  return query;
}

std::vector<size_t> choose_sections(const GuideIndex& guide, const QueryTerms& query,
                                    size_t limit) {
  std::vector<size_t> out;
  const auto ranked = guide.rank(query);
  if (ranked.empty()) return out;
  const double floor = std::max(kMinimumScore, ranked.front().score * kShareOfBest);
  for (const auto& match : ranked) {
    if (out.size() >= limit || match.score < floor) break;
    out.push_back(match.section);
  }
  return out;
}

}  // namespace tessaly::help
