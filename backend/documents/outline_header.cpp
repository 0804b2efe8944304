/*
 * Reads the planning fields out of the outline's YAML header and puts changed ones back with
 * little disturbance to the rest. Parsing yields both the fields and the YAML mapping; comparing
 * two sets of fields yields the changes; rewriting needs the mapping, the changes and the same
 * YAML text. It first replaces just the lines of the changed keys, and when a key cannot be tied
 * to one clear place it writes the whole mapping anew, losing comments and layout.
 */
#include "documents/outline_header.hpp"

#include <cmath>

#include <fmt/core.h>

#include "core/error.hpp"
#include "documents/outline_parts.hpp"
#include "documents/yaml_values.hpp"

namespace tessaly::documents {

using nlohmann::json;

// Seeding every key with an empty list makes a key missing from the file equal to an empty list
// from the form, so it is not seen as a change.
OutlineHeader::OutlineHeader() {
  for (auto key : kExpectedKeys) expected[std::string(key)] = {};
}

json OutlineHeader::to_json() const {
  json fields = {{"target_word_count", nullptr}};
  if (target_word_count) fields["target_word_count"] = *target_word_count;
  for (const auto& [key, names] : expected) fields[key] = names;
  fields["chapters"] = chapters;
  return fields;
}

namespace outline {
namespace {

std::optional<long long> read_target(const YAML::Node& node) {
  json value = yaml_to_json(node);
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    double number = value.get<double>();
    // 1200.0 reads as 1200, while 1200.5 reads as no target. The size bound keeps the cast within
    // long long.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9e15)
      return static_cast<long long>(number);
  }
  return std::nullopt;
}

// A lone name counts as a list of one; nested lists and maps inside a sequence are skipped.
std::vector<std::string> read_names(const YAML::Node& node) {
  std::vector<std::string> names;
  if (node.IsScalar() && !node.Scalar().empty()) names.push_back(node.Scalar());
  if (node.IsSequence())
    for (const auto& item : node)
      if (item.IsScalar()) names.push_back(item.Scalar());
  return names;
}

OutlineHeader read_fields(const YAML::Node& mapping) {
  OutlineHeader fields;
  if (!mapping.IsMap()) return fields;
  if (auto target = mapping["target_word_count"]) fields.target_word_count = read_target(target);
  for (auto key : kExpectedKeys)
    if (auto list = mapping[std::string(key)]) fields.expected[std::string(key)] = read_names(list);
  if (auto chapters = mapping["chapters"]; chapters && chapters.IsSequence())
    fields.chapters = yaml_to_json(chapters);
  return fields;
}

struct Line {
  std::string whole;  // with its ending
  std::string_view text() const {
    std::string_view bare = whole;
    if (bare.ends_with('\n')) bare.remove_suffix(1);
    if (bare.ends_with('\r')) bare.remove_suffix(1);
    return bare;
  }
  bool blank() const { return text().find_first_not_of(" \t") == std::string_view::npos; }
};

// Each line keeps its ending, and the last may have none, so joining them gives back the input
// byte for byte.
std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == text.npos ? text.size() : end + 1;
    lines.push_back({std::string(text.substr(start, end - start))});
    start = end;
  }
  return lines;
}

/// The plain key of a top-level "key: value" line, or nullopt for anything else.
std::optional<std::string_view> top_level_key(std::string_view line) {
  if (line.empty() || std::string_view(" \t#-?{[\"'&*!|>%@`").find(line[0]) != line.npos)
    return std::nullopt;
  size_t colon = line.find(':');
  while (colon != line.npos && colon + 1 < line.size() && line[colon + 1] != ' ' &&
         line[colon + 1] != '\t')
    colon = line.find(':', colon + 1);
  if (colon == line.npos) return std::nullopt;
  std::string_view key = line.substr(0, colon);
  size_t end = key.find_last_not_of(" \t");
  return key.substr(0, end + 1);
}

/// Lines that continue a top-level entry: indented, blank, or a sequence item at column 0.
bool continues_entry(const Line& line) {
  std::string_view text = line.text();
  return line.blank() || text[0] == ' ' || text[0] == '\t' || text == "-" ||
         text.starts_with("- ");
}

struct Span {
  size_t begin, end;  // lines [begin, end)
};

std::optional<std::string> edit_by_lines(std::string_view yaml, const YAML::Node& mapping,
                                         const HeaderChanges& changes, std::string_view newline) {
  std::vector<Line> lines = lines_of(yaml);
  std::map<size_t, std::pair<Span, std::string>> replacements;  // by first line
  std::string appended;
  for (const auto& [key, value] : changes) {
    std::vector<size_t> found;
    for (size_t i = 0; i < lines.size(); ++i)
      if (top_level_key(lines[i].text()) == std::string_view(key)) found.push_back(i);
    // A key with nothing after its colon is still present, as null, so its line is replaced and no
    // second one is appended.
    bool present = mapping.IsMap() && mapping[key];
    std::string entry = with_newlines(emit_yaml_entry(key, value), newline);
    if (found.empty() && !present) {
      appended += entry;
      continue;
    }
    // Gives up when the lines and the parser disagree: a quoted key is in the mapping but matches
    // no line, and a repeated key matches several.
    if (found.size() != 1 || !present) return std::nullopt;
    size_t end = found[0] + 1;
    while (end < lines.size() && continues_entry(lines[end])) ++end;
    while (end > found[0] + 1 && lines[end - 1].blank()) --end;  // blank lines stay in place
    replacements[found[0]] = {Span{found[0], end}, entry};
  }
  std::string out;
  for (size_t i = 0; i < lines.size();) {
    if (auto it = replacements.find(i); it != replacements.end()) {
      out += it->second.second;
      // A span holds at least its key line, so this always moves forward.
      i = it->second.first.end;
    } else {
      out += lines[i++].whole;
    }
  }
  // Without this, an appended key would join a last line that has no line break.
  if (!out.empty() && !out.ends_with('\n')) out += newline;
  return out + appended;
}

}  // namespace

ParsedHeader parse_header(std::string_view yaml) {
  ParsedHeader parsed;
  try {
    parsed.mapping = YAML::Load(unix_newlines(yaml));
  } catch (const YAML::Exception& error) {
    throw core::unprocessable(fmt::format(
        "The header of notes/outline.md is not valid YAML (line {}: {}). Fix it in the raw view.",
        error.mark.line + 2, error.msg));
  }
  // An empty header, or one with only comments, parses as null and is accepted with default
  // fields.
  if (!parsed.mapping.IsNull() && !parsed.mapping.IsMap())
    throw core::unprocessable(
        "The header of notes/outline.md must be a list of \"key: value\" lines. Fix it in the raw "
        "view.");
  parsed.fields = read_fields(parsed.mapping);
  return parsed;
}

// Comparing as JSON makes a missing target null and the order of names count. The fixed key order
// is also the order in which new keys are appended.
HeaderChanges changed_fields(const OutlineHeader& from, const OutlineHeader& to) {
  HeaderChanges changes;
  json before = from.to_json(), after = to.to_json();
  for (auto key : {"target_word_count", "expected_characters", "expected_locations",
                   "expected_lore", "expected_relationships", "chapters"})
    if (before[key] != after[key]) changes.emplace_back(key, after[key]);
  return changes;
}

std::string rewrite_header(std::string_view yaml, const YAML::Node& mapping,
                           const HeaderChanges& changes, std::string_view newline) {
  if (auto edited = edit_by_lines(yaml, mapping, changes, newline)) return *edited;
  // The ordered object keeps the file's key order: a changed key is overwritten in its place and a
  // new one goes last. Keys outside the planning fields are carried over too.
  nlohmann::ordered_json whole = nlohmann::ordered_json::object();
  for (const auto& entry : mapping) whole[entry.first.Scalar()] = yaml_to_json(entry.second);
  for (const auto& [key, value] : changes) whole[key] = value;
  return with_newlines(emit_yaml_mapping(whole), newline);
}

}  // namespace outline
}  // namespace tessaly::documents
