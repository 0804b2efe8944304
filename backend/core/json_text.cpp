#include "core/json_text.hpp"

#include <algorithm>
#include <array>

#include <fmt/core.h>
#include <simdjson.h>

namespace tessaly::core {
namespace {

using nlohmann::json;
using simdjson::dom::element;
using simdjson::dom::element_type;

json to_json(element value) {
  switch (value.type()) {
    case element_type::ARRAY: {
      json out = json::array();
      const simdjson::dom::array items = value.get_array().value_unsafe();
      for (element item : items) out.push_back(to_json(item));
      return out;
    }
    case element_type::OBJECT: {
      json out = json::object();
      const simdjson::dom::object fields = value.get_object().value_unsafe();
      // A repeated key keeps its last value, as the rest of the service has always read it.
      for (auto field : fields) out[std::string(field.key)] = to_json(field.value);
      return out;
    }
    case element_type::INT64: {
      // As the JSON library reads them: a number without a sign is unsigned.
      const int64_t number = value.get_int64().value_unsafe();
      if (number >= 0) return static_cast<uint64_t>(number);
      return number;
    }
    case element_type::UINT64:
      return value.get_uint64().value_unsafe();
    case element_type::DOUBLE:
      return value.get_double().value_unsafe();
    case element_type::STRING:
      return std::string(value.get_string().value_unsafe());
    case element_type::BOOL:
      return value.get_bool().value_unsafe();
    case element_type::NULL_VALUE:
      return nullptr;
  }
  return json(json::value_t::discarded);
}

/// Bytes a JSON string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

/// The UTF-8 sequence at the start of `s`: its length when well formed, else the length of its
/// longest well-formed beginning (at least one byte), which becomes one U+FFFD.
struct Sequence {
  size_t length;
  bool valid;
};

Sequence utf8_sequence(std::string_view s) {
  const auto byte = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned lead = byte(0);
  size_t need = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the byte after the lead
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (size_t k = 1; k <= need; ++k) {
    const unsigned b = byte(k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {k, false};
  }
  return {need + 1, true};
}

void append_string(std::string& out, std::string_view s) {
  out += '"';
  size_t run = 0;  // where the plain run now being passed over began
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (kPlain[c]) {
      ++i;
      continue;
    }
    out.append(s.data() + run, i - run);
    if (c >= 0x80) {
      const Sequence sequence = utf8_sequence(s.substr(i));
      if (sequence.valid) {
        out.append(s.data() + i, sequence.length);
      } else {
        out += "\xEF\xBF\xBD";  // U+FFFD
      }
      i += sequence.length;
    } else {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          out += fmt::format("\\u{:04x}", c);
      }
      ++i;
    }
    run = i;
  }
  out.append(s.data() + run, i - run);
  out += '"';
}

void append_json(std::string& out, const json& value) {
  switch (value.type()) {
    case json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_string(out, key);
        out += ':';
        append_json(out, member);
      }
      out += '}';
      return;
    }
    case json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        append_json(out, item);
      }
      out += ']';
      return;
    }
    case json::value_t::string:
      append_string(out, value.get_ref<const std::string&>());
      return;
    default:
      out += value.dump();
  }
}

}  // namespace

std::string dump_json(const json& value) {
  std::string out;
  if (value.is_string()) out.reserve(value.get_ref<const std::string&>().size() + 2);
  append_json(out, value);
  return out;
}

ParsedJson parse_json_text(std::string_view text, size_t max_depth, size_t spare) {
  // A parser per call: its buffers are as large as the text, and a pooled one would keep the
  // largest body ever sent for the life of the service.
  simdjson::dom::parser parser;
  if (parser.allocate(std::max(text.size(), simdjson::dom::MINIMAL_DOCUMENT_CAPACITY),
                      max_depth) != simdjson::SUCCESS)
    return {json(json::value_t::discarded)};
  simdjson::error_code error;
  element root;
  if (spare >= simdjson::SIMDJSON_PADDING) {
    error = parser.parse(simdjson::padded_string_view(text.data(), text.size(),
                                                      text.size() + spare))
                .get(root);
  } else {
    error = parser.parse(text.data(), text.size(), true).get(root);
  }
  if (error != simdjson::SUCCESS)
    return {json(json::value_t::discarded), error == simdjson::DEPTH_ERROR};
  return {to_json(root)};
}

void JsonWriter::separate() {
  if (!first_) out_ += ',';
  first_ = false;
}

void JsonWriter::open(char bracket) {
  separate();
  out_ += bracket;
  first_ = true;
}

void JsonWriter::close(char bracket) {
  out_ += bracket;
  first_ = false;
}

JsonWriter& JsonWriter::begin_object() {
  open('{');
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  close('}');
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  open('[');
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  append_string(out_, name);
  out_ += ':';
  first_ = true;  // the member's value follows without a comma
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  separate();
  append_string(out_, text);
  return *this;
}

JsonWriter& JsonWriter::number(size_t value) {
  separate();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

}  // namespace tessaly::core
