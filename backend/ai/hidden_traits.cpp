#include "ai/hidden_traits.hpp"

#include <array>
#include <cctype>
#include <vector>

#include "core/text.hpp"

namespace tessaly::ai {
namespace {

constexpr std::array<std::string_view, 5> kLevels = {"core", "present", "background", "contextual",
                                                     "hidden"};

struct Line {
  std::string_view text;  // without its line break
  size_t begin;           // offset of the line in the whole text
  size_t end;             // offset after its line break
};

std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t newline = text.find('\n', start);
    size_t stop = newline == std::string_view::npos ? text.size() : newline;
    size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view line = text.substr(start, stop - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({line, start, next});
    start = next;
  }
  return lines;
}

size_t indent_of(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return n;
}

bool blank(std::string_view line) { return indent_of(line) == line.size(); }

/// True when `text` begins with the lower-case `word` in any letter case.
bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

bool is_hidden_level(std::string_view text) {
  text = core::trim_view(text);
  return text.size() == 6 && starts_with_word(text, "hidden");
}

/// The column after a list item's marker ("- ", "* ", "+ "), or 0 when the line is no list item.
size_t item_content_column(std::string_view line) {
  size_t at = indent_of(line);
  if (at >= line.size() || (line[at] != '-' && line[at] != '*' && line[at] != '+')) return 0;
  size_t after = at + 1;
  if (after >= line.size() || (line[after] != ' ' && line[after] != '\t')) return 0;
  while (after < line.size() && (line[after] == ' ' || line[after] == '\t')) ++after;
  return after;
}

/// The level of a trait line ("- Name [level]: description"): the first bracketed level followed
/// by a colon. Empty when the line is no trait line.
std::string_view trait_level(std::string_view line) {
  const size_t content = item_content_column(line);
  if (content == 0) return {};
  for (size_t open = line.find('[', content); open != std::string_view::npos;
       open = line.find('[', open + 1)) {
    std::string_view rest = line.substr(open + 1);
    for (std::string_view level : kLevels) {
      if (!starts_with_word(rest, level) || rest.size() <= level.size() ||
          rest[level.size()] != ']')
        continue;
      size_t colon = level.size() + 1;
      while (colon < rest.size() && (rest[colon] == ' ' || rest[colon] == '\t')) ++colon;
      if (colon < rest.size() && rest[colon] == ':') return level;
    }
  }
  return {};
}

bool is_section_heading(std::string_view line) { return line.starts_with("## "); }

/// "importance: hidden", optionally as a list item and with quotes, in any letter case.
bool says_importance_hidden(std::string_view line) {
  std::string_view rest = line.substr(indent_of(line));
  if (rest.starts_with("- ")) rest = core::trim_view(rest.substr(2));
  auto skip_quote = [&] {
    if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) rest.remove_prefix(1);
  };
  auto skip_blanks = [&] {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  };
  skip_quote();
  if (!starts_with_word(rest, "importance")) return false;
  rest.remove_prefix(10);
  skip_quote();
  skip_blanks();
  if (rest.empty() || rest.front() != ':') return false;
  rest.remove_prefix(1);
  skip_blanks();
  skip_quote();
  if (!starts_with_word(rest, "hidden")) return false;
  rest.remove_prefix(6);
  skip_quote();
  skip_blanks();
  if (!rest.empty() && rest.front() == ',') rest.remove_prefix(1);
  return blank(rest);
}

/// Lines [first, last) to drop, without the blank lines at their end: those separate what
/// follows.
class DropRanges {
 public:
  explicit DropRanges(const std::vector<Line>& lines)
      : lines_(lines), delta_(lines.size() + 1, 0) {}

  void add(size_t first, size_t last) {
    while (last > first + 1 && blank(lines_[last - 1].text)) --last;
    if (last <= first) return;
    ++delta_[first];
    --delta_[last];
  }

  std::string keep(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    int depth = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      depth += delta_[i];
      if (depth == 0) out.append(text.substr(lines_[i].begin, lines_[i].end - lines_[i].begin));
    }
    return out;
  }

 private:
  const std::vector<Line>& lines_;
  std::vector<int> delta_;
};

struct OpenItem {
  size_t indent;
  size_t key_column;
  size_t first;
  bool hidden;
};

}  // namespace

std::string strip_hidden_traits(std::string_view text) {
  const auto lines = lines_of(text);
  DropRanges drop(lines);
  constexpr size_t kNone = std::string_view::npos;
  size_t hidden_trait = kNone;  // first line of the open hidden trait entry
  size_t hidden_indent = 0;     // its indent: every line indented deeper is its description
  std::vector<OpenItem> items;  // YAML-style list items still open, innermost last

  auto close_items = [&](size_t before, size_t indent) {
    while (!items.empty() && items.back().indent >= indent) {
      if (items.back().hidden) drop.add(items.back().first, before);
      items.pop_back();
    }
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i].text;
    if (blank(line)) continue;
    const size_t indent = indent_of(line);
    // A description's further lines, whatever they look like ("## …", "- X [core]: …"), belong
    // to its trait: a hidden one goes whole.
    if (hidden_trait != kNone && indent > hidden_indent) continue;
    close_items(i, indent);

    const std::string_view level = trait_level(line);
    if (!level.empty() || is_section_heading(line)) {
      if (hidden_trait != kNone) drop.add(hidden_trait, i);
      hidden_trait = level == "hidden" ? i : kNone;
      hidden_indent = indent;
    }
    if (size_t column = item_content_column(line)) {
      items.push_back({indent, column, i, says_importance_hidden(line)});
    } else if (!items.empty() && indent == items.back().key_column &&
               says_importance_hidden(line)) {
      items.back().hidden = true;
    }
  }
  close_items(lines.size(), 0);
  if (hidden_trait != kNone) drop.add(hidden_trait, lines.size());
  return drop.keep(text);
}

void strip_hidden_traits(nlohmann::json& value) {
  if (value.is_string()) {
    value = strip_hidden_traits(value.get_ref<const std::string&>());
  } else if (value.is_array()) {
    nlohmann::json kept = nlohmann::json::array();
    for (auto& item : value) {
      if (item.is_object() && item.contains("importance") && item["importance"].is_string() &&
          is_hidden_level(item["importance"].get_ref<const std::string&>()))
        continue;
      strip_hidden_traits(item);
      kept.push_back(std::move(item));
    }
    value = std::move(kept);
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items()) strip_hidden_traits(member);
  }
}

}  // namespace tessaly::ai
