#pragma once
// Reading a text too long for one request: cut into parts at natural boundaries, one set of
// working notes per part, and the notes condensed in rounds until they fit one request. Any
// feature that reads long manuscript text uses it (the summaries do).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::ai {

/// Cuts `text` into consecutive pieces of at most `budget` bytes that together are exactly
/// `text`, preferring paragraph, then line, sentence and word boundaries (never inside a UTF-8
/// character).
std::vector<std::string_view> split_for_reading(std::string_view text, size_t budget);

/// Working notes on parts `first_part` to `last_part` (counted from 1) of a text.
struct PartNotes {
  size_t first_part;
  size_t last_part;
  std::string text;
};

/// Asks the model with `ask` (a user message in, the reply's text out).
using AskModel = std::function<std::string(const std::string& user_message)>;

/// One set of notes per part (`part_message(index, part)` builds the request for the part
/// counted from 1), then consecutive notes merged in rounds, always at least two at a time, until
/// all of them together fit `budget`. `what` names the text in the merge request ("the chapter
/// \"The Gate\"").
std::vector<PartNotes> notes_in_parts(
    const std::vector<std::string_view>& parts, size_t budget, std::string_view what,
    const std::function<std::string(size_t index, std::string_view part)>& part_message,
    const AskModel& ask);

/// The notes as one text under "### Part N" / "### Parts N to M" headings.
std::string joined_notes(const std::vector<PartNotes>& notes);

}  // namespace tessaly::ai
