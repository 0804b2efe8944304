#pragma once
// Small readings of Markdown text the pipeline needs: sections under "## " headings, a chapter's
// heading, and quotes located in prose. Linear scans only.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::pipeline {

struct Section {
  std::string heading;  // "" for the text before the first heading
  std::string body;     // trimmed
};

/// Splits at headings of exactly `level` hashes (outside code fences).
std::vector<Section> split_sections(std::string_view text, int level = 2);

/// The body of the first section whose heading starts with one of `names` (ignoring case).
std::optional<std::string> section_named(const std::vector<Section>& sections,
                                         std::initializer_list<std::string_view> names);

/// The chapter as the pipeline stores it: "# title", a blank line, the prose without any heading
/// of its own at the top, and a final line break.
std::string chapter_markdown(std::string_view title, std::string_view prose);

/// The chapter's text without its first "# " heading line.
std::string_view chapter_body(std::string_view chapter);

/// Where a quoted passage occurs in `text`: the 1-based line of its first occurrence, matching
/// exactly or else with white space collapsed and typographic quotes and dashes read as plain
/// ones. nullopt when it does not occur (or the quote is blank).
std::optional<size_t> locate_quote(std::string_view text, std::string_view quote);

/// `text` cut at a character boundary near `limit` bytes, with a note when it was cut; `from_end`
/// keeps the end instead of the start.
std::string excerpt(std::string_view text, size_t limit, bool from_end = false);

}  // namespace tessaly::pipeline
