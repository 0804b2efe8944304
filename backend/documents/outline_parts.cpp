/*
 * Cuts an outline's text into pieces and joins them again without losing a byte. split() peels
 * from the front: the byte-order mark, then the YAML header, then a line scan that records where
 * level-two headings begin. The text between those offsets becomes the preamble and the sections,
 * and split_body() sorts out each section's blank lines. OutlineParts::raw() joins the pieces in
 * the same order. The newline helpers and form_content() convert between the file's line endings
 * and plain "\n" text.
 */
#include "documents/outline_parts.hpp"

#include "documents/text_lines.hpp"

namespace tessaly::documents::outline {
namespace {

/// A line with its ending, and the line without it.
struct Line {
  std::string_view whole;
  std::string_view text;
};

// Each line keeps its ending in `whole`, so the sizes of the visited lines add up to the size of
// the text; split() relies on that for its offsets. A last line without "\n" is visited too.
template <typename Visit>
void for_each_raw_line(std::string_view text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view whole = text.substr(start, end - start);
    std::string_view bare = whole;
    if (bare.ends_with('\n')) bare.remove_suffix(1);
    if (bare.ends_with('\r')) bare.remove_suffix(1);
    visit(Line{whole, bare});
    start = end;
  }
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t\r\n") == line.npos; }

std::string_view trim_right(std::string_view text) {
  size_t end = text.find_last_not_of(" \t\r\n");
  return end == text.npos ? std::string_view{} : text.substr(0, end + 1);
}

// Two CRLF lines against one LF line give "\r\n"; a tie, or text without line endings, gives "\n".
std::string detect_newline(std::string_view text) {
  size_t crlf = 0, lf = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    (i > 0 && text[i - 1] == '\r') ? ++crlf : ++lf;
  }
  return crlf > lf ? "\r\n" : "\n";
}

/// Takes the YAML header off the front of `text` when it has a closing line.
std::optional<RawHeader> take_header(std::string_view& text) {
  size_t first_end = text.find('\n');
  if (first_end == text.npos || trim_right(text.substr(0, first_end)) != "---") return std::nullopt;
  size_t at = first_end + 1;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == text.npos ? text.size() : end + 1;
    std::string_view line = trim_right(text.substr(at, end - at));
    if (line == "---" || line == "...") {
      // For "---\na: 1\n---\n", first_end is 3 and at is 9, so the YAML is the five bytes "a: 1\n"
      // from offset 4.
      RawHeader header{std::string(text.substr(0, first_end + 1)),
                       std::string(text.substr(first_end + 1, at - first_end - 1)),
                       std::string(text.substr(at, end - at))};
      text.remove_prefix(end);
      return header;
    }
    at = end;
  }
  // Without a closing line `text` has not been moved, so the opening "---" stays in the preamble.
  return std::nullopt;
}

}  // namespace

std::string OutlineParts::raw() const {
  std::string out = bom;
  if (header) out += header->open + header->yaml + header->close;
  out += preamble;
  for (const auto& section : sections) out += section.raw();
  return out;
}

std::optional<std::string> level_two_heading(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  size_t indent = 0;
  while (indent < line.size() && indent < 4 && line[indent] == ' ') ++indent;
  if (indent > 3) return std::nullopt;
  line.remove_prefix(indent);
  if (!line.starts_with("##")) return std::nullopt;
  line.remove_prefix(2);
  // "###" stops here, as a third # is not a blank; a bare "##" goes on and gives an empty heading.
  if (!line.empty() && line[0] != ' ' && line[0] != '\t') return std::nullopt;
  std::string_view text = detail::trim(line);
  // An optional closing run of #s, when it stands apart from the text.
  size_t run = text.find_last_not_of('#');
  if (run == text.npos) return std::string{};
  // "The End ##" is cut at its last space to "The End", while in "C#" the run touches the text and
  // stays.
  if (run + 1 < text.size() && (text[run] == ' ' || text[run] == '\t'))
    text = detail::trim(text.substr(0, run));
  return std::string(text);
}

void split_body(std::string_view block, RawSection& section) {
  std::vector<Line> lines;
  for_each_raw_line(block, [&](Line line) { lines.push_back(line); });
  size_t first = 0;
  while (first < lines.size() && is_blank(lines[first].whole)) ++first;
  size_t last = lines.size();
  while (last > first && is_blank(lines[last - 1].whole)) --last;
  if (first == lines.size()) first = last = lines.empty() ? 0 : 1;  // all blank: one line leads
  auto join = [&](size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += lines[i].whole;
    return out;
  };
  section.lead = join(0, first);
  section.body = join(first, last);
  section.trail = join(last, lines.size());
}

OutlineParts split(std::string_view text) {
  OutlineParts parts;
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // The mark has to go first, or the first line would not compare equal to "---".
  if (text.starts_with(kBom)) {
    parts.bom = kBom;
    text.remove_prefix(kBom.size());
  }
  parts.newline = detect_newline(text);
  parts.header = take_header(text);

  std::vector<std::pair<size_t, std::string>> headings;  // offset of each heading line, its text
  char open_fence = 0;
  size_t offset = 0;
  for_each_raw_line(text, [&](Line line) {
    char fence = detail::fence_char(line.text);
    // Only the character that opened a fence closes it, so "~~~" inside a "```" block is text, and
    // "## " lines there start no section.
    if (fence && (!open_fence || open_fence == fence)) {
      open_fence = open_fence ? 0 : fence;
    } else if (!open_fence) {
      if (auto heading = level_two_heading(line.text)) headings.emplace_back(offset, *heading);
    }
    // Advances for fence lines too, or the offsets of later headings would fall short.
    offset += line.whole.size();
  });

  // Offsets count from the end of the header, since take_header() has already shortened `text`.
  parts.preamble = text.substr(0, headings.empty() ? text.size() : headings.front().first);
  for (size_t i = 0; i < headings.size(); ++i) {
    size_t start = headings[i].first;
    size_t end = i + 1 < headings.size() ? headings[i + 1].first : text.size();
    std::string_view block = text.substr(start, end - start);
    size_t line_end = block.find('\n');
    line_end = line_end == block.npos ? block.size() : line_end + 1;
    RawSection section;
    section.heading = headings[i].second;
    section.heading_line = block.substr(0, line_end);
    split_body(block.substr(line_end), section);
    parts.sections.push_back(std::move(section));
  }
  return parts;
}

std::string unix_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::string with_newlines(std::string_view text, std::string_view newline) {
  // Existing "\r\n" endings are reduced first; otherwise they would come out as "\r\r\n".
  std::string plain = unix_newlines(text);
  if (newline == "\n") return plain;
  std::string out;
  out.reserve(plain.size() + plain.size() / 32);
  for (char c : plain) {
    if (c == '\n') out += newline;
    else out += c;
  }
  return out;
}

std::string form_content(const RawSection& section) {
  std::string content = unix_newlines(section.body);
  if (content.ends_with('\n')) content.pop_back();
  return content;
}

}  // namespace tessaly::documents::outline
