/*
 * Writes profile sections as Markdown and reads them back without changing the text. Both
 * directions rest on classify, which decides under a Grammar whether a line is a marker: the
 * writer puts a backslash before prose lines that would read as one, and the reader takes it off
 * again. parse_sections walks the text line by line, closing the open segment or trait at each
 * marker and opening the next. Text must be read with the grammar it was written with, or the
 * escapes no longer match.
 */
#include "profiles/section_text.hpp"

#include <vector>

#include "core/text.hpp"

namespace tessaly::profiles {
namespace {

constexpr std::string_view kAiSummary = "### AI Summary";
constexpr std::string_view kFullSummary = "# Full AI Summary";

// Lets files with CRLF line ends match the same markers as files with plain line feeds.
std::string_view without_cr(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::string_view right_trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

/// Lines of `text` split at line feeds; "a\n" gives "a" and "".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Needs a line that starts with "## ", since the first three characters are dropped unchecked.
std::string_view heading_text(std::string_view line) {
  return core::trim_view(without_cr(line).substr(3));
}

// Keeps a bracket inside the name from being taken for the level: "Hot [sour]" is written as "Hot
// \[sour]". Backslashes are doubled so that parse_trait_line can tell them from escapes.
std::string escape_trait_name(std::string_view trait) {
  std::string out;
  for (char c : trait) {
    if (c == '\\' || c == '[') out += '\\';
    out += c;
  }
  return out;
}

// Joins the pieces of a section met twice with a blank line; an empty piece adds no separator.
void append(std::string& into, const std::string& more) {
  if (into.empty())
    into = more;
  else if (!more.empty())
    into += "\n\n" + more;
}

/// A block's text from what stands between its marker line and the next one (see write_segment).
std::string decode_segment(std::string_view raw, const Grammar& grammar) {
  // Takes off just the line feeds write_segment adds, one in front and two behind, so blank lines
  // of the text's own survive: "\nabc\n\n\n" gives "abc\n". Text with a single line feed at its
  // end, as a hand-edited file may have, loses that one.
  if (raw.starts_with('\n')) raw.remove_prefix(1);
  if (raw.ends_with("\n\n"))
    raw.remove_suffix(2);
  else if (raw.ends_with('\n'))
    raw.remove_suffix(1);
  return unescape_text(raw, grammar);
}

// Gives a template heading and its key one and the same map key, so a section is found however its
// heading was typed.
std::string key_for(std::string_view heading, const Grammar& grammar) {
  if (grammar.type)
    if (const SectionTemplate* section = section_for_heading(*grammar.type, heading))
      return std::string(section->key);
  return std::string(heading);
}

}  // namespace

std::optional<TraitHead> parse_trait_line(std::string_view line) {
  if (!line.starts_with("- ")) return std::nullopt;
  std::string trait;
  for (size_t i = 2; i < line.size();) {
    const char c = line[i];
    // Undoes escape_trait_name. Skipping both characters also keeps an escaped bracket from
    // opening a level below.
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '[')) {
      trait += line[i + 1];
      i += 2;
      continue;
    }
    if (c == ' ' && i + 1 < line.size() && line[i + 1] == '[') {
      const size_t close = line.find(']', i + 2);
      if (close != std::string_view::npos && close + 1 < line.size() && line[close + 1] == ':') {
        // A bracket counts as the level only when it holds a known one and a colon follows. In "-
        // Likes [tea] [core]: x" the first bracket fails and joins the name, giving trait "Likes
        // [tea]" and first line "x".
        if (auto level = importance_level(line.substr(i + 2, close - i - 2))) {
          std::string_view rest = line.substr(close + 2);
          // Removes only the one blank write_trait puts after the colon; further blanks belong to
          // the description.
          if (rest.starts_with(' ')) rest.remove_prefix(1);
          return TraitHead{std::move(trait), std::string(*level), std::string(rest)};
        }
      }
    }
    trait += c;
    ++i;
  }
  return std::nullopt;
}

// Markers must start in the first column, which is why the indented lines of a trait description
// need no escaping. A "## " line with nothing after it is ordinary text.
Marker classify(std::string_view line, const Grammar& grammar) {
  const std::string_view core_line = without_cr(line);
  if (core_line.starts_with("## ") && !heading_text(core_line).empty()) {
    if (grammar.any_heading) return Marker::heading;
    if (grammar.type && section_for_heading(*grammar.type, heading_text(core_line)))
      return Marker::heading;
    return Marker::none;
  }
  if (grammar.ai_summary && core::equal_ignoring_case(right_trimmed(core_line), kAiSummary))
    return Marker::ai_summary;
  if (grammar.full_summary && core::equal_ignoring_case(right_trimmed(core_line), kFullSummary))
    return Marker::full_summary;
  if (grammar.traits && parse_trait_line(core_line)) return Marker::trait;
  return Marker::none;
}

namespace {

/// `text` line by line, each line handed to `edit` with its marker found under any leading
/// backslashes; `edit` appends what the line becomes.
template <typename Edit>
std::string edit_lines(std::string_view text, const Grammar& grammar, Edit edit) {
  std::string out;
  out.reserve(text.size());
  bool first = true;
  for (std::string_view line : split_lines(text)) {
    if (!first) out += '\n';
    first = false;
    std::string_view bare = line;
    while (bare.starts_with('\\')) bare.remove_prefix(1);
    edit(out, line, classify(bare, grammar) != Marker::none);
  }
  return out;
}

}  // namespace

// A line such as "\## Goals" is also a marker once its backslashes are set aside, so it gains one
// more. Without that, unescape_text would strip a backslash the user typed.
std::string escape_text(std::string_view text, const Grammar& grammar) {
  return edit_lines(text, grammar, [](std::string& out, std::string_view line, bool marker) {
    if (marker) out += '\\';
    out += line;
  });
}

std::string unescape_text(std::string_view text, const Grammar& grammar) {
  return edit_lines(text, grammar, [](std::string& out, std::string_view line, bool marker) {
    if (marker && line.starts_with('\\')) line.remove_prefix(1);
    out += line;
  });
}

// The description "a\n\nb" of trait Brave at level core becomes "- Brave [core]: a", an empty line
// and "  b".
std::string write_trait(const TraitBlock& block) {
  const auto lines = split_lines(block.description);
  std::string out = "- " + escape_trait_name(block.trait) + " [" + block.importance + "]:";
  if (!lines[0].empty()) out += " " + std::string(lines[0]);
  out += '\n';
  size_t last_filled = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty()) last_filled = i;
  for (size_t i = 1; i < lines.size(); ++i) {
    // Blank lines inside a description stay blank; trailing ones keep their indent so they are
    // not taken for the blank line that ends the list.
    if (!lines[i].empty() || i > last_filled) out += "  ";
    out += lines[i];
    out += '\n';
  }
  return out;
}

std::string write_segment(std::string_view text, const Grammar& grammar) {
  // Empty text takes a single line feed, which decode_segment turns back into an empty string.
  if (text.empty()) return "\n";
  return "\n" + escape_text(text, grammar) + "\n\n";
}

std::string write_section(std::string_view heading, const ProfileSection& section,
                          const Grammar& grammar) {
  std::string out = "## " + std::string(heading) + "\n";
  out += write_segment(section.content, grammar);
  for (const auto& block : section.trait_blocks) out += write_trait(block);
  // This blank line ends the trait list; parse_sections drops it from the last trait's
  // description.
  if (!section.trait_blocks.empty()) out += '\n';
  if (!section.ai_summary.empty())
    out += std::string(kAiSummary) + "\n" + write_segment(section.ai_summary, grammar);
  return out;
}

std::string write_sections(const ProfileRecord& record, const ProfileType& type,
                           const Grammar& grammar) {
  std::string out;
  // Stands in for template sections the record lacks, so their headings are still written.
  static const ProfileSection kEmpty;
  for (const auto& section : type.sections) {
    auto it = record.sections.find(std::string(section.key));
    out +=
        write_section(section.heading, it == record.sections.end() ? kEmpty : it->second, grammar);
  }
  for (const auto& [key, section] : record.sections)
    if (!find_section(type, key)) out += write_section(key, section, grammar);
  return out;
}

size_t first_marker(std::string_view text, const Grammar& grammar) {
  for (size_t pos = 0; pos < text.size();) {
    const size_t feed = text.find('\n', pos);
    const size_t end = feed == std::string_view::npos ? text.size() : feed;
    if (classify(text.substr(pos, end - pos), grammar) != Marker::none) return pos;
    pos = end + 1;
  }
  return std::string_view::npos;
}

// Keeps one open target at a time: a prose segment, named by `into` and segment_start, or a trait
// in `item`. Lines that are not markers stay in that target, so prose after a trait line joins the
// trait's description until the next marker.
ParsedSections parse_sections(std::string_view text, const Grammar& grammar) {
  enum class Into { preamble, content, summary, full };
  struct Item {
    TraitHead head;
    std::vector<std::string_view> lines;
  };

  ParsedSections out;
  Into into = Into::preamble;
  ProfileSection* section = nullptr;
  bool segment_open = true;
  size_t segment_start = 0;
  std::optional<Item> item;

  auto close = [&](size_t end) {
    if (item) {
      // Drops the blank lines that separate blocks. A blank line of the description's own at the
      // end was written with two spaces, so it is not empty here and stays.
      while (!item->lines.empty() && (item->lines.back().empty() || item->lines.back() == "\r"))
        item->lines.pop_back();
      TraitBlock block;
      block.trait = std::move(item->head.trait);
      block.importance = std::move(item->head.importance);
      block.description = std::move(item->head.first_line);
      for (std::string_view line : item->lines) {
        if (line.starts_with("  ")) line.remove_prefix(2);
        block.description += '\n';
        block.description += line;
      }
      section->trait_blocks.push_back(std::move(block));
      item.reset();
      return;
    }
    // After a trait the segment is already closed; without this check its prose would be added a
    // second time.
    if (!segment_open) return;
    segment_open = false;
    std::string value = decode_segment(text.substr(segment_start, end - segment_start), grammar);
    switch (into) {
      case Into::preamble:
        append(out.preamble, value);
        break;
      case Into::content:
        append(section->content, value);
        break;
      case Into::summary:
        append(section->ai_summary, value);
        break;
      case Into::full:
        append(out.full_summary, value);
        break;
    }
  };

  for (size_t pos = 0; pos < text.size();) {
    const size_t feed = text.find('\n', pos);
    const size_t next = feed == std::string_view::npos ? text.size() : feed + 1;
    const std::string_view line =
        text.substr(pos, (feed == std::string_view::npos ? text.size() : feed) - pos);
    Marker marker = classify(line, grammar);
    // Trait lines and summary blocks belong to a section; elsewhere they are ordinary text.
    if ((marker == Marker::trait || marker == Marker::ai_summary) && !section)
      marker = Marker::none;
    if (marker == Marker::none) {
      if (item) item->lines.push_back(line);
      pos = next;
      continue;
    }
    // Must run before the switch, while `section` and `into` still name the place the finished
    // block belongs to.
    close(pos);
    switch (marker) {
      case Marker::heading: {
        const std::string key = key_for(heading_text(line), grammar);
        auto [it, added] = out.sections.try_emplace(key);
        if (added) out.order.push_back(key);
        // Stays valid as more sections are added, because a std::map does not move its entries.
        section = &it->second;
        into = Into::content;
        segment_open = true;
        break;
      }
      case Marker::ai_summary:
        into = Into::summary;
        segment_open = true;
        break;
      case Marker::full_summary:
        // With no section open, trait lines after the full summary are read as its text.
        section = nullptr;
        into = Into::full;
        segment_open = true;
        break;
      case Marker::trait:
        // The dereference holds because classify reports a trait only after the same parse
        // succeeded on this line.
        item = Item{*parse_trait_line(line), {}};
        break;
      case Marker::none:
        break;
    }
    segment_start = next;
    pos = next;
  }
  // The last block has no marker after it, so the end of the text closes it.
  close(text.size());
  return out;
}

}  // namespace tessaly::profiles
