/*
 * Turns a model's JSON or the author's Markdown into one chapter list, and writes that list as
 * JSON or Markdown. Both readers clean titles with without_chapter_prefix and finish with
 * renumber, so numbers in the input are ignored and the result runs from 1 without gaps.
 * load_outline reads stored files through the same JSON reader, so they pass the same checks as a
 * fresh answer. unit_numbers and find_chapter then work from the numbers so assigned.
 */
#include "pipeline/outline.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/core.h>

#include "core/text.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/reply_fields.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;

/// "1. Title — summary", "2) Title: summary": the title and summary, or nullopt.
std::optional<std::pair<std::string, std::string>> numbered_line(std::string_view line) {
  line = core::trim_view(line);
  size_t digits = 0;
  while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  // Needs digits, then "." or ")", then at least one more character; a bare "3." is not a chapter
  // line.
  if (digits == 0 || digits + 1 >= line.size() || (line[digits] != '.' && line[digits] != ')'))
    return std::nullopt;
  std::string_view rest = core::trim_view(line.substr(digits + 1));
  // Separators are tried in this order, not by position: "Dawn: the end — he leaves" splits at the
  // long dash. The blanks around the dashes keep a title such as "Half-Light" whole.
  for (std::string_view separator : {" — ", " – ", " - ", ": "}) {
    size_t at = rest.find(separator);
    if (at != std::string_view::npos)
      return std::pair{trimmed(rest.substr(0, at)), trimmed(rest.substr(at + separator.size()))};
  }
  return std::pair{std::string(rest), std::string()};
}

/// Strips "Chapter 3:" or "Chapter 3 —" from the start of a heading.
std::string without_chapter_prefix(std::string title) {
  std::string lower = title;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!lower.starts_with("chapter ")) return title;
  size_t i = 8;
  while (i < title.size() && std::isdigit(static_cast<unsigned char>(title[i]))) ++i;
  // No digit after "chapter " means the words belong to the title, as in "Chapter One".
  if (i == 8) return title;
  std::string rest = trimmed(std::string_view(title).substr(i));
  while (!rest.empty() && (rest.front() == ':' || rest.front() == '-' || rest.front() == '.'))
    rest = trimmed(std::string_view(rest).substr(1));
  // Each of these dashes takes three bytes in UTF-8, so the character loop above cannot strip
  // them.
  if (rest.starts_with("—") || rest.starts_with("–"))
    rest = trimmed(std::string_view(rest).substr(3));
  // "Chapter 3: Dawn" becomes "Dawn", but a bare "Chapter 3" would become empty and is kept as it
  // was.
  return rest.empty() ? title : rest;
}

// Cuts the list to its first kMaxChapters entries before numbering. Both readers call it last,
// after unusable entries are gone, so a skipped entry leaves no gap.
void renumber(Outline& outline) {
  if (outline.size() > kMaxChapters) outline.resize(kMaxChapters);
  for (size_t i = 0; i < outline.size(); ++i) outline[i].number = static_cast<int>(i + 1);
}

}  // namespace

// Zero and negative counts mean no usable target and give the default of 2500; others are pulled
// into range, so 50 becomes 200 and 90000 becomes 20000.
int clamp_words(long long words) {
  if (words <= 0) return kDefaultChapterWords;
  return static_cast<int>(std::clamp<long long>(words, 200, 20000));
}

Outline outline_from_json(const json& chapters) {
  Outline outline;
  if (!chapters.is_array()) return outline;
  for (const auto& item : chapters) {
    if (!item.is_object()) continue;
    ChapterOutline chapter;
    chapter.title = without_chapter_prefix(reply_text(item, {"title", "name"}));
    if (chapter.title.empty()) continue;
    chapter.summary = reply_text(item, {"summary", "synopsis", "description"});
    // A missing or non-numeric value, such as the string "3000", leaves the default in place; a
    // fraction is truncated before clamping.
    auto words = item.find("target_words");
    if (words != item.end() && words->is_number())
      chapter.target_words = clamp_words(words->get<long long>());
    outline.push_back(std::move(chapter));
  }
  renumber(outline);
  return outline;
}

Outline outline_from_markdown(std::string_view text) {
  Outline outline;
  for (const auto& section : split_sections(text, 3)) {
    // Text before the first heading is not a chapter.
    if (section.heading.empty()) continue;
    outline.push_back(
        {0, without_chapter_prefix(section.heading), section.body, kDefaultChapterWords});
  }
  // Numbered lines are read when no "### " heading gave a chapter, so a numbered list inside a
  // chapter's summary does not add chapters.
  if (outline.empty()) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      if (auto line = numbered_line(text.substr(start, end - start)); line && !line->first.empty())
        outline.push_back(
            {0, without_chapter_prefix(line->first), line->second, kDefaultChapterWords});
      // With no final line break `end` is the text's size, so this step goes past it and ends the
      // loop.
      start = end + 1;
    }
  }
  renumber(outline);
  return outline;
}

json outline_to_json(const Outline& outline) {
  json chapters = json::array();
  for (const auto& c : outline)
    chapters.push_back({{"number", c.number},
                        {"title", c.title},
                        {"summary", c.summary},
                        {"target_words", c.target_words}});
  return {{"chapters", chapters}};
}

std::string outline_markdown(const Outline& outline, std::string_view heading) {
  std::string out = fmt::format("# {}\n", heading);
  for (const auto& c : outline) {
    out += fmt::format("\n## Chapter {}: {}\n\n", c.number, c.title);
    if (!c.summary.empty()) out += c.summary + "\n\n";
    out += fmt::format("Target: about {} words.\n", c.target_words);
  }
  return out;
}

// The locked outline is tried first. A file that gives no JSON object, or no chapter with a title,
// counts as absent and the bible's outline is tried next.
Outline load_outline(const Artifacts& files) {
  for (auto inner : {layout::kLockedOutline, layout::kOutlineData}) {
    auto data = files.read_json(inner);
    if (!data || !data->is_object()) continue;
    Outline outline = outline_from_json(reply_list(*data, {"chapters"}));
    if (!outline.empty()) return outline;
  }
  return {};
}

std::vector<int> unit_numbers(const Outline& outline) {
  std::vector<int> units;
  for (const auto& c : outline) units.push_back(c.number);
  return units;
}

// The pointer refers into `outline` and dangles once that vector is resized or destroyed.
const ChapterOutline* find_chapter(const Outline& outline, int number) {
  for (const auto& c : outline)
    if (c.number == number) return &c;
  return nullptr;
}

}  // namespace tessaly::pipeline
