/*
 * Turns a text into model-written notes through three functions that share no state. The views
 * from split_for_reading point into the caller's text, which must outlive them. notes_in_parts
 * sends those views one by one through the ask callback, then feeds the replies back through the
 * same callback until their total size fits, and joined_notes renders what is left. The calls run
 * in sequence, and an exception from one ends the run without partial notes.
 */
#include "ai/long_text.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "ai/prompt.hpp"
#include "core/text.hpp"

namespace tessaly::ai {
namespace {

// The floor keeps a zero or tiny budget from producing empty cuts, on which the cutting loop would
// never advance.
constexpr size_t kMinBudget = 256;

size_t total_size(const std::vector<PartNotes>& notes) {
  size_t sum = 0;
  for (const auto& n : notes) sum += n.text.size();
  return sum;
}

}  // namespace

std::vector<std::string_view> split_for_reading(std::string_view text, size_t budget) {
  budget = std::max(budget, kMinBudget);
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (text.size() - pos > budget) {
    std::string_view window = text.substr(pos, budget);
    size_t cut = std::string_view::npos;
    for (std::string_view separator : {"\n\n", "\n", ". ", "! ", "? ", " "}) {
      size_t at = window.rfind(separator);
      // A boundary too early in the window gives way to a finer, later one. With a budget of 3000,
      // a last paragraph break ending at byte 400 is below 1000 and loses to a line break ending
      // at 2900.
      if (at != std::string_view::npos && at + separator.size() >= budget / 3) {
        cut = at + separator.size();
        break;
      }
    }
    if (cut == std::string_view::npos) {
      // No usable boundary: back up over UTF-8 continuation bytes so that the next part starts on
      // a lead byte. The index is in range because more than budget bytes remain.
      cut = budget;
      while (cut > 0 && (static_cast<unsigned char>(text[pos + cut]) & 0xC0) == 0x80) --cut;
      // Only continuation bytes were found, so this is not valid UTF-8; a full cut keeps the loop
      // moving.
      if (cut == 0) cut = budget;
    }
    parts.push_back(text.substr(pos, cut));
    pos += cut;
  }
  if (pos < text.size()) parts.push_back(text.substr(pos));
  return parts;
}

std::vector<PartNotes> notes_in_parts(
    const std::vector<std::string_view>& parts, size_t budget, std::string_view what,
    const std::function<std::string(size_t index, std::string_view part)>& part_message,
    const AskModel& ask) {
  std::vector<PartNotes> notes;
  for (size_t i = 0; i < parts.size(); ++i)
    notes.push_back({i + 1, i + 1, ask(part_message(i + 1, parts[i]))});
  const std::string count = std::to_string(parts.size());
  // Only the note texts are measured, not headings or template. A single note ends the loop even
  // when it is larger than the budget.
  while (notes.size() > 1 && total_size(notes) > budget) {
    std::vector<PartNotes> merged;
    for (size_t i = 0; i < notes.size();) {
      // Consecutive notes that fit one request together; always at least two so each round shrinks.
      size_t j = i + 1, size = notes[i].text.size();
      // With a budget of 100 and notes of 80, 70 and 20 bytes, the first two merge although they
      // make 150, and the third stays out.
      while (j < notes.size() && (j == i + 1 || size + notes[j].text.size() <= budget))
        size += notes[j++].text.size();
      // Only the last note of a round can be left alone; it moves on unchanged, without a model
      // call.
      if (j - i == 1) {
        merged.push_back(notes[i++]);
        continue;
      }
      std::string joined;
      for (size_t k = i; k < j; ++k)
        joined += fmt::format("### Part {} to {}\n{}\n\n", notes[k].first_part, notes[k].last_part,
                              notes[k].text);
      merged.push_back({notes[i].first_part, notes[j - 1].last_part,
                        ask(fill(prompt_template("common/notes_merge_user"),
                                 {{"what", std::string(what)},
                                  {"first_part", std::to_string(notes[i].first_part)},
                                  {"last_part", std::to_string(notes[j - 1].last_part)},
                                  {"parts", count},
                                  {"notes", core::trimmed(joined)}}))});
      i = j;
    }
    notes = std::move(merged);
  }
  return notes;
}

std::string joined_notes(const std::vector<PartNotes>& notes) {
  std::string out;
  for (const auto& n : notes) {
    out += n.first_part == n.last_part
               ? fmt::format("### Part {}\n", n.first_part)
               : fmt::format("### Parts {} to {}\n", n.first_part, n.last_part);
    out += n.text + "\n\n";
  }
  return core::trimmed(out);
}

}  // namespace tessaly::ai
