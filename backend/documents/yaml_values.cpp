/*
 * Converts parsed YAML nodes to JSON and turns JSON values back into YAML text. Reading recurses
 * through convert, which keeps quoted scalars as text and hands plain ones to resolve_plain.
 * Writing recurses through emit, which asks needs_quotes about texts and keys. That check runs the
 * same resolve_plain, so the two directions must change together: a new plain form recognised when
 * reading is then quoted when writing. Both recursions count their depth and throw past one shared
 * limit.
 */
#include "documents/yaml_values.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "core/error.hpp"

namespace tessaly::documents {
namespace {

using nlohmann::json;

// The root counts as depth 0, so a value at depth 64 still passes and one at 65 throws. The bound
// also keeps the two recursions from exhausting the stack.
constexpr int kMaxDepth = 64;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Empty text gives false, so a lone "-" or a bare "0x" does not pass as a number with no digits.
bool all_of(std::string_view text, bool (*accept)(char)) {
  if (text.empty()) return false;
  for (char c : text)
    if (!accept(c)) return false;
  return true;
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

/// [-+]? ( "." digits | digits ( "." digits? )? ) ( [eE] [-+]? digits )?
bool is_float_text(std::string_view text) {
  size_t at = 0;
  auto digits = [&] {
    size_t start = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    return at > start;
  };
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  bool whole = digits();
  bool fraction = false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    fraction = digits();
  }
  // Digits are needed on at least one side of the point: "1." and ".5" pass, "." and "-" do not.
  if (!whole && !fraction) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    // An exponent mark must be followed by digits, so "1e" stays text while "1e5" is a number.
    if (!digits()) return false;
  }
  return at == text.size();
}

/// A plain scalar read the YAML 1.2 core way.
json resolve_plain(const std::string& text) {
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL") return nullptr;
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  std::string_view view = text;
  std::string_view unsigned_part = view;
  if (!unsigned_part.empty() && (unsigned_part[0] == '-' || unsigned_part[0] == '+'))
    unsigned_part.remove_prefix(1);
  // Whole numbers are tried before is_float_text, which accepts bare digits too and would turn
  // "12" into the floating-point 12.0.
  if (all_of(unsigned_part, is_digit)) {
    long long value = 0;
    // from_chars reads a leading minus but not a plus, so the plus is stepped over.
    const char* begin = view.data() + (view[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(begin, view.data() + view.size(), value);
    if (error == std::errc() && end == view.data() + view.size()) return value;
    return std::strtod(text.c_str(), nullptr);  // too large for a whole number
  }
  // "0o17" gives 15 and "0x1F" gives 31. A signed form such as "-0x1F" does not match here and
  // ends up as text, as does a value too large for long long.
  if (view.size() > 2 && view[0] == '0' && (view[1] == 'o' || view[1] == 'x')) {
    bool octal = view[1] == 'o';
    std::string_view digits = view.substr(2);
    if (all_of(digits, octal ? is_octal : is_hex)) {
      long long value = 0;
      auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), value, octal ? 8 : 16);
      if (error == std::errc() && end == digits.data() + digits.size()) return value;
    }
    return text;
  }
  if (is_float_text(view)) return std::strtod(text.c_str(), nullptr);
  return text;  // .inf and .nan have no JSON form; they stay text
}

json convert(const YAML::Node& node, int depth) {
  if (depth > kMaxDepth) throw core::unprocessable("The YAML header is nested too deeply.");
  switch (node.Type()) {
    case YAML::NodeType::Sequence: {
      json list = json::array();
      for (const auto& item : node) list.push_back(convert(item, depth + 1));
      return list;
    }
    case YAML::NodeType::Map: {
      json object = json::object();
      // A key that occurs twice keeps its last value, because each assignment overwrites the one
      // before.
      for (const auto& entry : node) object[entry.first.Scalar()] = convert(entry.second, depth + 1);
      return object;
    }
    case YAML::NodeType::Scalar: {
      const std::string& tag = node.Tag();
      // yaml-cpp tags a quoted scalar "!", which is how "12" in quotes stays text while a plain 12
      // becomes a number.
      if (tag == "!" || tag == "tag:yaml.org,2002:str") return node.Scalar();
      return resolve_plain(node.Scalar());
    }
    default:
      return nullptr;
  }
}

/// Texts that a YAML reader would take for something else unless quoted (YAML 1.1 readers also
/// take yes/no/on/off for booleans).
bool needs_quotes(const std::string& text) {
  // The text is read back as if it were plain: "12", "null" and the empty string come out as
  // something other than a string, so they need quotes.
  if (!resolve_plain(text).is_string()) return true;
  static const char* const kOldBooleans[] = {"y",  "Y",  "yes", "Yes", "YES", "n",   "N",   "no",
                                             "No", "NO", "on",  "On",  "ON",  "off", "Off", "OFF"};
  for (const char* word : kOldBooleans)
    if (text == word) return true;
  return false;
}

// A template because it serves both json and ordered_json; the second keeps its keys in insertion
// order.
template <typename Json>
void emit(YAML::Emitter& out, const Json& value, int depth) {
  if (depth > kMaxDepth) throw core::unprocessable("The header values are nested too deeply.");
  if (value.is_null()) {
    out << YAML::Null;
  } else if (value.is_boolean()) {
    out << value.template get<bool>();
  } else if (value.is_number_integer()) {
    out << value.template get<long long>();
  } else if (value.is_number()) {
    out << value.template get<double>();
  } else if (value.is_string()) {
    const auto& text = value.template get_ref<const std::string&>();
    if (needs_quotes(text)) out << YAML::DoubleQuoted;
    out << text;
  } else if (value.is_array()) {
    // An empty list has no items to show in block style, so it is written in flow style as []; an
    // empty map likewise becomes {}.
    if (value.empty()) out << YAML::Flow;
    out << YAML::BeginSeq;
    for (const auto& item : value) emit(out, item, depth + 1);
    out << YAML::EndSeq;
  } else {
    if (value.empty()) out << YAML::Flow;
    out << YAML::BeginMap;
    for (const auto& [key, item] : value.items()) {
      out << YAML::Key;
      if (needs_quotes(key)) out << YAML::DoubleQuoted;
      out << key << YAML::Value;
      emit(out, item, depth + 1);
    }
    out << YAML::EndMap;
  }
}

std::string with_final_newline(std::string text) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

}  // namespace

json yaml_to_json(const YAML::Node& node) { return convert(node, 0); }

// Wraps the value in a mapping of one key, so the key gets the same quoting as nested ones. The
// value itself starts at depth 1.
std::string emit_yaml_entry(std::string_view key, const json& value) {
  nlohmann::ordered_json mapping = nlohmann::ordered_json::object();
  mapping[std::string(key)] = value;
  return emit_yaml_mapping(mapping);
}

// An empty mapping gives empty text, not "{}".
std::string emit_yaml_mapping(const nlohmann::ordered_json& mapping) {
  if (mapping.empty()) return {};
  YAML::Emitter out;
  emit(out, mapping, 0);
  return with_final_newline(out.c_str());
}

}  // namespace tessaly::documents
