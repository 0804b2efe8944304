/*
 * Reads Markdown in single passes over the caller's text, with no state kept between calls.
 * split_sections walks the text through each_line and cuts it at headings outside code fences;
 * section_named then searches that result. chapter_markdown relies on chapter_body to drop a
 * heading the prose brought along. locate_quote tries an exact search first and falls back on
 * normalise, whose offset table leads a match back to the source. chapter_body returns a view, so
 * its argument must outlive the result.
 */
#include "pipeline/markdown_text.hpp"

#include <algorithm>
#include <cctype>

#include "core/text.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;

/// Calls visit(line, start, end) for every line; `end` includes the line break.
template <typename Visit>
void each_line(std::string_view text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a break is still visited, while a final break adds no empty line:
    // "a\r\nb" gives ("a", 0, 3) and ("b", 3, 4).
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, next - start);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    visit(line, start, next);
    start = next;
  }
}

bool is_fence(std::string_view line) {
  std::string_view t = core::trim_view(line);
  return t.starts_with("```") || t.starts_with("~~~");
}

/// The heading text when `line` is a heading of exactly `level` hashes.
std::optional<std::string> heading_of(std::string_view line, int level) {
  size_t hashes = 0;
  while (hashes < line.size() && line[hashes] == '#') ++hashes;
  // The count must match exactly and a blank must follow, so at level 2 both "### Scene" and
  // "##Scene" stay ordinary text.
  if (static_cast<int>(hashes) != level || hashes >= line.size() || line[hashes] != ' ')
    return std::nullopt;
  return trimmed(line.substr(hashes + 1));
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

/// Appends `text` with runs of white space as one blank and typographic quotes, apostrophes and
/// dashes as plain ones; `origin` records the source offset of every byte written.
void normalise(std::string_view text, std::string& out, std::vector<size_t>* origin) {
  bool space = false;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      space = true;
      ++i;
      continue;
    }
    // A blank is written when the next visible character arrives, so leading and trailing white
    // space vanish. Its origin is that character's offset, which keeps `origin` as long as `out`.
    if (space && !out.empty()) {
      out += ' ';
      if (origin) origin->push_back(i);
    }
    space = false;
    char plain = 0;
    size_t width = 1;
    // These quotes and dashes are three UTF-8 bytes starting E2 80. A match consumes all three and
    // writes one byte; other sequences are copied byte by byte.
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
      unsigned char third = static_cast<unsigned char>(text[i + 2]);
      if (third == 0x98 || third == 0x99) plain = '\'';
      if (third == 0x9C || third == 0x9D) plain = '"';
      if (third == 0x93 || third == 0x94) plain = '-';
      if (plain) width = 3;
    }
    if (origin) origin->push_back(i);
    if (plain) {
      out += plain;
    } else {
      out += static_cast<char>(c);
    }
    i += width;
  }
}

}  // namespace

std::vector<Section> split_sections(std::string_view text, int level) {
  std::vector<Section> sections;
  Section current;
  std::string body;
  bool in_fence = false;
  each_line(text, [&](std::string_view line, size_t start, size_t end) {
    // Toggled before the heading test, so a "## " line inside a fence stays in the body, as do the
    // fence lines themselves.
    if (is_fence(line)) in_fence = !in_fence;
    auto heading = in_fence ? std::nullopt : heading_of(line, level);
    if (heading) {
      current.body = trimmed(body);
      // Blank text before the first heading is dropped, but a heading with nothing under it still
      // makes a section.
      if (!current.heading.empty() || !current.body.empty()) sections.push_back(current);
      current = {*heading, ""};
      body.clear();
    } else {
      body.append(text.substr(start, end - start));
    }
  });
  // The loop closes a section when it meets the next heading, so the last one has to be stored
  // here.
  current.body = trimmed(body);
  if (!current.heading.empty() || !current.body.empty()) sections.push_back(current);
  return sections;
}

std::optional<std::string> section_named(const std::vector<Section>& sections,
                                         std::initializer_list<std::string_view> names) {
  // Section order wins over the order of `names`. The heading alone is lowered, so callers must
  // pass names in lower case.
  for (const auto& section : sections) {
    const std::string heading = lower(section.heading);
    for (auto name : names)
      if (heading.starts_with(name)) return section.body;
  }
  return std::nullopt;
}

std::string_view chapter_body(std::string_view chapter) {
  std::string_view rest = chapter;
  while (!rest.empty() && (rest.front() == '\n' || rest.front() == '\r')) rest.remove_prefix(1);
  // Without a heading the original view is returned, including the leading line breaks skipped for
  // this test.
  if (!rest.starts_with("# ")) return chapter;
  size_t end = rest.find('\n');
  return end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
}

std::string chapter_markdown(std::string_view title, std::string_view prose) {
  std::string body = trimmed(chapter_body(core::trim_view(prose)));
  return "# " + trimmed(title) + "\n\n" + body + "\n";
}

std::optional<size_t> locate_quote(std::string_view text, std::string_view quote) {
  quote = core::trim_view(quote);
  if (quote.empty()) return std::nullopt;
  size_t at = text.find(quote);
  if (at == std::string_view::npos) {
    std::string plain_text, plain_quote;
    std::vector<size_t> origin;
    normalise(text, plain_text, &origin);
    normalise(quote, plain_quote, nullptr);
    size_t found = plain_text.find(plain_quote);
    if (plain_quote.empty() || found == std::string::npos) return std::nullopt;
    // A match found in the plain text is an offset there; `origin` turns it into the source offset
    // needed for counting lines.
    at = origin[found];
  }
  return static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) +
         1;
}

std::string excerpt(std::string_view text, size_t limit, bool from_end) {
  if (text.size() <= limit) return std::string(text);
  if (from_end) {
    // UTF-8 continuation bytes have the form 10xxxxxx. Moving forward past them keeps at most
    // `limit` bytes; the note comes on top of that.
    size_t start = text.size() - limit;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    return "(… earlier text left out)\n" + std::string(text.substr(start));
  }
  // Steps back to the first byte of a split character: with limit 4 and a three-byte character at
  // offsets 2 to 4, the cut falls at 2.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "\n(… the rest is left out)";
}

}  // namespace tessaly::pipeline
