#pragma once
// The raw pieces of an outline file: an optional YAML header between "---" lines, the preamble,
// and the sections, each starting at a "## " heading outside code fences. Concatenating the
// pieces gives back the file byte for byte.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::documents::outline {

struct RawSection {
  std::string heading;       // the heading's text (closing #s dropped, trimmed)
  std::string heading_line;  // the heading line as written, with its line ending
  std::string lead;          // blank lines between the heading and the text
  std::string body;          // from the first to the last non-blank line, with its line ending
  std::string trail;         // blank lines after the text

  std::string raw() const { return heading_line + lead + body + trail; }
};

struct RawHeader {
  std::string open;   // the opening "---" line
  std::string yaml;   // the lines between, as written
  std::string close;  // the closing "---" (or "...") line
};

struct OutlineParts {
  std::string bom;  // a UTF-8 byte-order mark, when the file starts with one
  std::optional<RawHeader> header;
  std::string preamble;
  std::vector<RawSection> sections;
  std::string newline = "\n";  // the file's usual line ending ("\r\n" when most lines use it)

  std::string raw() const;
};

OutlineParts split(std::string_view text);

/// The heading text of a "## " line (up to three spaces of indent), or nullopt.
std::optional<std::string> level_two_heading(std::string_view line);

/// Line endings as "\n".
std::string unix_newlines(std::string_view text);
/// "\n" line endings as `newline`.
std::string with_newlines(std::string_view text, std::string_view newline);

/// The section text the form shows and edits: the body without its final line ending.
std::string form_content(const RawSection& section);

/// Splits `block` (text after a heading line) into its lead, body and trail.
void split_body(std::string_view block, RawSection& section);

}  // namespace tessaly::documents::outline
