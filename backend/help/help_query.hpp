#pragma once
// What a help question asks of the guide: its own words weigh most, the author's recent
// questions a little (so "and how do I undo it?" stays on the topic at hand).
#include <string>
#include <string_view>
#include <vector>

#include "help/guide_index.hpp"

namespace tessaly::help {

struct HelpMessage {
  std::string role;  // "user" or "assistant"
  std::string content;
};

/// How many earlier messages a question brings along, at most (the interface sends as many).
inline constexpr size_t kHistoryWindow = 10;

/// The last `kHistoryWindow` messages of `history`.
std::vector<HelpMessage> history_window(std::vector<HelpMessage> history);

/// The weighted terms of a question and its history: the question's terms count 1 each; the
/// author's last three earlier questions add a smaller share; answers add nothing.
QueryTerms help_query(std::string_view question, const std::vector<HelpMessage>& history);

/// The best sections for the query: at most `limit`, each scoring at least a fair share of the
/// best one, best first.
std::vector<size_t> choose_sections(const GuideIndex& guide, const QueryTerms& query, size_t limit);

}  // namespace tessaly::help
