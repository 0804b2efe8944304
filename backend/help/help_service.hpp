#pragma once
// Answers a question about Tessaly from its user guide: the configured model answers from the
// best matching sections; without a model, or when it fails, the sections themselves are quoted.
#include <functional>
#include <string>
#include <vector>

#include "ai/ai_service.hpp"
#include "help/guide_index.hpp"
#include "help/help_query.hpp"

namespace tessaly::help {

struct HelpRequest {
  std::string question;              // trimmed, not empty
  std::vector<HelpMessage> history;  // earlier messages, oldest first
  std::function<bool()> cancelled;
  ai::SpendTag spend;
};

struct HelpAnswer {
  std::string reply;
  bool from_ai = false;
  std::vector<std::string> sections;  // titles of the guide sections the answer rests on
  ai::AiUsage usage;                  // nothing when the guide is quoted
};

/// How many sections the model is given to answer from.
inline constexpr size_t kSectionsForModel = 4;

/// The conversation sent to the model: the instructions with the chosen sections, the history
/// window, then the question.
std::vector<ai::ChatMessage> help_messages(const GuideIndex& guide,
                                           const std::vector<size_t>& sections,
                                           const HelpRequest& request);

/// Never fails for want of a model: any failure to choose, reach or hear from one gives the
/// guide's own text with a note.
HelpAnswer answer_help(ai::AiService& ai, const GuideIndex& guide, const HelpRequest& request);

}  // namespace tessaly::help
