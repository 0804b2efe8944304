/*
 * Turns the YAML block of a profile file into JSON and back. split_front_matter cuts the file into
 * two views; read_front_matter then checks size and nesting on the raw text, lets yaml-cpp parse
 * it, and has one Converter decide which plain scalars become null, booleans or numbers. Writing
 * goes through emit, which quotes strings so that reading can tell "12" from 12. Input errors are
 * ProfileFormatError, worded to follow a mention of the file ("its front matter is ..."); a failed
 * write is a runtime_error.
 */
#include "profiles/front_matter.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/core.h>
#include <yaml-cpp/yaml.h>

namespace tessaly::profiles {
namespace {

constexpr size_t kMaxYamlBytes = 256 * 1024;
constexpr size_t kMaxDepth = 32;      // as deep as a record's own members may go
constexpr size_t kMaxNodes = 20'000;  // aliases can make a small block expand without end
// The longest run of blanks and "-", "?" or ":" that may open a line, since such a run is how
// block nesting shows in the text.
constexpr size_t kMaxLinePrefix = 256;

/// Line starting at `pos` without its line feed (and without a carriage return before it).
std::string_view line_at(std::string_view text, size_t pos, size_t* next) {
  // On the last line *next becomes text.size(), with or without a final line feed, and that is
  // what ends the callers' loops.
  size_t end = text.find('\n', pos);
  *next = end == std::string_view::npos ? text.size() : end + 1;
  std::string_view line =
      text.substr(pos, (end == std::string_view::npos ? text.size() : end) - pos);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

/// Front matter starts on the file's second line, under the opening "---".
constexpr size_t kFirstYamlLine = 2;

[[noreturn]] void too_deep(size_t yaml_line) {
  throw ProfileFormatError(
      fmt::format("its front matter is nested too deeply (line {})", yaml_line + kFirstYamlLine));
}

bool blank_line(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

size_t indent_of(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

/// A value that opens a block scalar ("|", ">-", "|2 # comment"): its lines are text.
bool opens_block_scalar(std::string_view rest) {
  // The min is needed for a value that is empty or all blanks: find_first_not_of then gives npos,
  // and substr would throw.
  rest = rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size()));
  rest = rest.substr(0, rest.find(" #"));
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  if (rest.empty() || (rest.front() != '|' && rest.front() != '>')) return false;
  // After the marker there may be just signs and digits: ">-" and "|2" pass, while ">5 apples"
  // fails at its blank.
  return rest.find_first_not_of("+-0123456789", 1) == std::string_view::npos;
}

/// Refuses nesting deep enough to strain the YAML reader before it runs. Only brackets YAML
/// reads as nesting count: not those in quotes, comments, block scalars or mid-way through plain
/// text; blank lines and comments are no nesting at all.
void check_nesting(std::string_view yaml) {
  // Quotes and brackets may span lines, so both states carry over from one line to the next. Line
  // numbers count from zero within the block.
  size_t flow = 0, line_number = 0;
  char quote = 0;
  std::optional<size_t> block_indent;  // inside a block scalar opened at this indent
  for (size_t pos = 0, next = 0; pos < yaml.size(); pos = next, ++line_number) {
    std::string_view line = line_at(yaml, pos, &next);
    if (block_indent) {
      if (blank_line(line) || indent_of(line) > *block_indent) continue;
      block_indent.reset();
    }
    // Counts indentation and chained markers alike: "- - - x" has a prefix of 6. A line made of
    // such characters alone is measured by its full length, and lines that continue a quote or a
    // bracket are exempt.
    if (quote == 0 && flow == 0) {
      const size_t prefix = line.find_first_not_of(" -?:");
      if (prefix == std::string_view::npos ? !blank_line(line) && line.size() > kMaxLinePrefix
                                           : prefix > kMaxLinePrefix)
        too_deep(line_number);
    }
    bool token_start = true;  // at the start of a line, or after an indicator
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quote == '"') {
        if (c == '\\') ++i;
        else if (c == '"') quote = 0;
        continue;
      }
      if (quote == '\'') {
        // Two single quotes in a row stand for one quote inside the text, so they do not end it.
        if (c == '\'' && i + 1 < line.size() && line[i + 1] == '\'') ++i;
        else if (c == '\'') quote = 0;
        continue;
      }
      if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) break;
      if (c == ' ' || c == '\t') continue;
      if (token_start && (c == '"' || c == '\'')) {
        quote = c;
        token_start = false;
        continue;
      }
      // In "a[1]" the bracket is plain text and does not count; in "a: [1]" it does. The 33rd
      // bracket open at once is refused.
      if ((c == '[' || c == '{') && (token_start || flow > 0)) {
        if (++flow > kMaxDepth) too_deep(line_number);
        continue;
      }
      if ((c == ']' || c == '}') && flow > 0) {
        --flow;
        continue;
      }
      if (c == ',' && flow > 0) {
        token_start = true;
        continue;
      }
      // These characters are indicators just before a blank or the end of the line, so "12:30" and
      // "well-known" stay plain text.
      if ((c == ':' || c == '-' || c == '?') &&
          (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t')) {
        if (flow == 0 && opens_block_scalar(line.substr(i + 1))) {
          block_indent = indent_of(line);
          break;
        }
        token_start = true;
        continue;
      }
      token_start = false;
    }
  }
}

bool is_null_text(std::string_view t) {
  return t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL";
}

json plain_scalar(const std::string& text) {
  if (is_null_text(text)) return nullptr;
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  long long whole = 0;
  // The whole text must be consumed, so "12 apples" stays a string.
  if (auto [end, error] = std::from_chars(first, last, whole); error == std::errc() && end == last)
    return whole;
  // Catches whole numbers above the signed range, such as 9223372036854775808, which would
  // otherwise fall through to a floating-point value and lose digits.
  unsigned long long big = 0;
  if (auto [end, error] = std::from_chars(first, last, big); error == std::errc() && end == last)
    return big;
  // Only what JSON itself would call a number becomes one ("1e3", "-0.5"; not "inf" or ".5").
  json number = json::parse(text, nullptr, false);
  if (number.is_number()) return number;
  return text;
}

class Converter {
 public:
  json convert(const YAML::Node& node, size_t depth, bool as_text = false) {
    if (++nodes_ > kMaxNodes || depth > kMaxDepth)
      throw ProfileFormatError("its front matter is too large or nested too deeply");
    switch (node.Type()) {
      case YAML::NodeType::Null:
        return nullptr;
      case YAML::NodeType::Scalar:
        // "?" marks a plain scalar; a quoted one or one tagged !!str is text.
        return node.Tag() == "?" && !as_text ? plain_scalar(node.Scalar()) : json(node.Scalar());
      case YAML::NodeType::Sequence: {
        json list = json::array();
        for (const auto& item : node) list.push_back(convert(item, depth + 1, as_text));
        return list;
      }
      case YAML::NodeType::Map: {
        json object = json::object();
        for (const auto& member : node) {
          if (!member.first.IsScalar())
            throw ProfileFormatError("its front matter has a key that is not plain text");
          // as_text is not passed on here: under a text key, list items stay text but a mapping's
          // values are typed as usual. When a key is repeated, the last value wins.
          object[member.first.Scalar()] = convert(member.second, depth + 1);
        }
        return object;
      }
      default:
        return nullptr;
    }
  }

 private:
  size_t nodes_ = 0;
};

// A plain null as a key would not come back as a scalar, and the reader refuses such keys, so it
// has to be quoted.
bool plain_key(std::string_view key) {
  if (key.empty()) return false;
  for (unsigned char c : key)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return !is_null_text(key) && key != "true" && key != "false";
}

/// A mapping key, quoted unless YAML reads it back unchanged; the value comes next.
void emit_key(YAML::Emitter& out, const std::string& key) {
  out << YAML::Key;
  if (plain_key(key))
    out << key;
  else
    out << YAML::DoubleQuoted << key;
  out << YAML::Value;
}

void emit(YAML::Emitter& out, const json& value) {
  switch (value.type()) {
    case json::value_t::object:
      // A block mapping without members has no written form of its own, so an empty object is
      // written as {}.
      if (value.empty()) {
        out << YAML::Flow << YAML::BeginMap << YAML::EndMap;
        return;
      }
      out << YAML::BeginMap;
      for (const auto& [key, member] : value.items()) {
        emit_key(out, key);
        emit(out, member);
      }
      out << YAML::EndMap;
      return;
    case json::value_t::array: {
      // A list of simple values goes on one line, as [1, 2]; one holding lists or objects is
      // written in block form. An empty list counts as flat and becomes [].
      const bool flat = std::all_of(value.begin(), value.end(),
                                    [](const json& item) { return !item.is_structured(); });
      if (flat) out << YAML::Flow;
      out << YAML::BeginSeq;
      for (const auto& item : value) emit(out, item);
      out << YAML::EndSeq;
      return;
    }
    case json::value_t::string:
      out << YAML::DoubleQuoted << value.get_ref<const std::string&>();
      return;
    case json::value_t::null:
      out << YAML::Null;
      return;
    default:  // numbers and booleans, in JSON's own spelling so they read back exactly
      out << value.dump();
      return;
  }
}

}  // namespace

FrontMatterSplit split_front_matter(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  size_t next = 0;
  if (line_at(text, 0, &next) != "---")
    throw ProfileFormatError("it does not start with a front matter block (a line \"---\")");
  const size_t yaml_start = next;
  for (size_t pos = next; pos < text.size(); pos = next) {
    std::string_view line = line_at(text, pos, &next);
    // The yaml view keeps its last line feed, and an empty block gives an empty view, which reads
    // as {}. Both views point into the caller's text, which must outlive them.
    if (line == "---" || line == "...")
      return {text.substr(yaml_start, pos - yaml_start), text.substr(next)};
  }
  throw ProfileFormatError("its front matter block is never closed (no second \"---\" line)");
}

json read_front_matter(std::string_view yaml, std::span<const std::string_view> text_keys) {
  if (yaml.size() > kMaxYamlBytes) throw ProfileFormatError("its front matter is too large");
  check_nesting(yaml);
  YAML::Node root;
  try {
    root = YAML::Load(std::string(yaml));
  } catch (const YAML::Exception& error) {
    throw ProfileFormatError(fmt::format("its front matter is not valid YAML (line {}: {})",
                                         error.mark.line + kFirstYamlLine, error.msg));
  }
  if (root.IsNull()) return json::object();
  if (!root.IsMap())
    throw ProfileFormatError("its front matter is not a list of \"key: value\" lines");
  // One converter serves all members, so the node limit holds for the block as a whole and not for
  // each key.
  Converter converter;
  json out = json::object();
  for (const auto& member : root) {
    if (!member.first.IsScalar())
      throw ProfileFormatError("its front matter has a key that is not plain text");
    const std::string& key = member.first.Scalar();
    // Under a text key a plain 007 stays "007"; elsewhere it would be read as the number 7.
    const bool as_text = std::find(text_keys.begin(), text_keys.end(), key) != text_keys.end();
    out[key] = converter.convert(member.second, 1, as_text);
  }
  return out;
}

// Takes a list of pairs because a JSON object sorts its keys and would lose the order wanted in
// the file.
std::string write_front_matter(const std::vector<std::pair<std::string, json>>& members) {
  YAML::Emitter out;
  out.SetIndent(2);
  out << YAML::BeginMap;
  for (const auto& [key, value] : members) {
    emit_key(out, key);
    emit(out, value);
  }
  out << YAML::EndMap;
  // The emitter notes an error and carries on rather than throwing, so its state has to be checked
  // before the text is used.
  if (!out.good())
    throw std::runtime_error(fmt::format("could not write front matter: {}", out.GetLastError()));
  return out.c_str();
}

}  // namespace tessaly::profiles
