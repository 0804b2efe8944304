#include "ai/prompt.hpp"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include <fmt/core.h>

#include "ai/prompt_texts.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/text.hpp"

namespace tessaly::ai {
namespace {

using core::trimmed;

std::string_view chip_label(const std::string& type) {
  static const std::map<std::string, std::string_view> labels = {
      {"character", "Character"},
      {"relationship", "Relationship"},
      {"location", "Location"},
      {"lore", "Lore"},
      {"chapter_summary", "Chapter Summary"},
      {"scene_summary", "Scene Summary"},
      {"note", "Note"},
      {"series_character", "Series Character"},
      {"series_relationship", "Series Relationship"},
      {"series_location", "Series Location"},
      {"series_lore", "Series Lore"},
  };
  auto it = labels.find(type);
  return it == labels.end() ? std::string_view(type) : it->second;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start + 1));  // keeps its line feed
    start = end + 1;
  }
  return lines;
}

size_t indent_of(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return n;
}

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

const std::regex& marked_hidden() {
  // "- Trait [hidden]: description", "[hidden] note", "Trait [Hidden]:"
  static const std::regex re(R"(^\s*([-*+]\s+)?(.*\[hidden\]\s*:|\[hidden\]))", std::regex::icase);
  return re;
}

const std::regex& list_item() {
  static const std::regex re(R"(^(\s*)[-*+]\s+)");
  return re;
}

const std::regex& importance_hidden() {
  static const std::regex re(R"(^\s*(- +)?["']?importance["']?\s*:\s*["']?hidden["']?\s*,?\s*$)",
                             std::regex::icase);
  return re;
}

/// End (exclusive) of a hidden trait line's description: it runs on until a blank line, a
/// heading, or the next list item at the same depth or shallower.
size_t trait_end(const std::vector<std::string_view>& lines, size_t first, size_t indent) {
  size_t i = first + 1;
  for (; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (blank(line)) break;
    size_t own = indent_of(line);
    if (line.substr(own).starts_with("#")) break;
    if (own <= indent && std::regex_search(std::string(line), list_item())) break;
  }
  return i;
}

/// End (exclusive) of a YAML-style list item: the lines indented deeper than its dash.
size_t item_end(const std::vector<std::string_view>& lines, size_t first, size_t indent) {
  size_t i = first + 1;
  for (; i < lines.size(); ++i) {
    if (!blank(lines[i]) && indent_of(lines[i]) <= indent) break;
  }
  while (i > first + 1 && blank(lines[i - 1])) --i;  // trailing blank lines belong to what follows
  return i;
}

}  // namespace

std::string_view prompt_template(std::string_view name) {
  for (const auto& prompt : embedded::kTexts)
    if (prompt.name == name) return prompt.text;
  throw std::logic_error(fmt::format("no prompt template '{}'", name));
}

std::string fill(std::string_view text, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    std::string key(text.substr(open + 2, close - open - 2));
    auto it = values.find(key);
    if (it == values.end())
      throw std::logic_error(fmt::format("no value for the placeholder '{}'", key));
    out += it->second;
    pos = close + 2;
  }
  out.append(text.substr(pos));
  return out;
}

std::string system_prompt(std::string_view feature_instructions, const std::string& content_mode,
                          const StoryContext& story) {
  std::string mode =
      content_mode == "mature" || content_mode == "explicit" ? content_mode : "general";
  std::string out = trimmed(prompt_template("common/assistant_role"));
  out += "\n\n" + trimmed(feature_instructions);
  out += "\n\n" + trimmed(prompt_template("common/content_" + mode));
  std::string lines;
  auto add = [&](std::string_view label, const std::string& value) {
    if (!trimmed(value).empty()) lines += fmt::format("- {}: {}\n", label, trimmed(value));
  };
  add("Title", story.title);
  add("Form", story.story_type);
  add("Genre", story.genre);
  add("Tone", story.tone);
  add("Premise", story.description);
  if (!lines.empty()) out += "\n\nStory context:\n" + strip_hidden_traits(lines);
  while (out.ends_with('\n')) out.pop_back();
  return out;
}

std::vector<ContextChip> parse_context_chips(const json& body) {
  std::vector<ContextChip> chips;
  auto it = body.find("context_chips");
  if (it == body.end() || it->is_null()) return chips;
  if (!it->is_array()) throw core::unprocessable("'context_chips' must be a list.");
  for (const auto& item : *it) {
    if (!item.is_object())
      throw core::unprocessable("Each entry of 'context_chips' must be an object.");
    chips.push_back({core::require_string(item, "type"), core::require_string(item, "name"),
                     core::require_string(item, "content")});
  }
  return chips;
}

std::string render_context_chips(const std::vector<ContextChip>& chips) {
  if (chips.empty()) return {};
  std::string out = trimmed(prompt_template("common/context_chips")) + "\n";
  for (const auto& chip : chips) {
    const std::string label = fmt::format("{}: {}", chip_label(chip.type), chip.name);
    out += fmt::format("\n--- {} ---\n{}\n--- end of {} ---\n", label,
                       trimmed(strip_hidden_traits(chip.content)), label);
  }
  return out;
}

std::string strip_hidden_traits(std::string_view text) {
  constexpr std::string_view kWord = "hidden";
  auto word = std::search(text.begin(), text.end(), kWord.begin(), kWord.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
  if (word == text.end()) return std::string(text);  // the common case: nothing to look at
  const auto lines = split_lines(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < lines.size();) {
    const std::string line(lines[i]);
    if (std::regex_search(line, marked_hidden())) {
      // The trait's description may run over the following lines until a blank line, the next
      // item at the same depth or a heading.
      i = trait_end(lines, i, indent_of(line));
      continue;
    }
    std::smatch item;
    if (std::regex_search(line, item, list_item())) {
      // A YAML-style block ("- trait: ...\n  importance: hidden"): its own keys sit at the
      // column after "- ".
      const size_t item_indent = item[1].length();
      const size_t key_column = item[0].length();
      const size_t end = item_end(lines, i, item_indent);
      bool hidden = std::regex_search(line, importance_hidden());
      for (size_t j = i + 1; j < end && !hidden; ++j) {
        if (indent_of(lines[j]) == key_column)
          hidden = std::regex_search(std::string(lines[j]), importance_hidden());
      }
      if (hidden) {
        i = end;
        continue;
      }
    }
    out += line;
    ++i;
  }
  return out;
}

void strip_hidden_traits(json& value) {
  if (value.is_string()) {
    value = strip_hidden_traits(value.get_ref<const std::string&>());
  } else if (value.is_array()) {
    json kept = json::array();
    for (auto& item : value) {
      if (item.is_object() && item.contains("importance") && item["importance"].is_string()) {
        std::string importance = item["importance"];
        std::transform(importance.begin(), importance.end(), importance.begin(), ::tolower);
        if (trimmed(importance) == "hidden") continue;
      }
      strip_hidden_traits(item);
      kept.push_back(std::move(item));
    }
    value = std::move(kept);
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items()) strip_hidden_traits(member);
  }
}

}  // namespace tessaly::ai
