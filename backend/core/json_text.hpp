#pragma once
// JSON text to a json value and back at memory speed: a 1 MB chapter in a request or a reply is
// never handled a character at a time through a state machine. simdjson validates, unescapes and
// bounds the nesting of request text in its one pass; replies are written with runs of plain
// characters copied whole.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaly::core {

/// What a JSON text holds.
struct ParsedJson {
  nlohmann::json value;   // discarded when the text is not valid JSON (or not valid UTF-8)
  bool too_deep = false;  // it opens more than the allowed arrays and objects inside each other
};

/// Reads `text`, allowing at most `max_depth` arrays and objects inside each other. When `spare`
/// bytes after its end may be read too (64 are enough), the text is parsed where it lies instead
/// of being copied first.
ParsedJson parse_json_text(std::string_view text, size_t max_depth, size_t spare = 0);

/// `value` as compact JSON text, exactly as nlohmann's dump() with invalid UTF-8 replaced by
/// U+FFFD writes it.
std::string dump_json(const nlohmann::json& value);

/// A reply already written as JSON text, for replies too large to build as json values first.
struct JsonText {
  std::string text;
};

/// Writes JSON text straight from the caller's data, in the form dump_json gives; the caller
/// names an object's members in sorted order, as nlohmann keeps them.
class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& number(size_t value);
  JsonWriter& boolean(bool value);
  JsonText take() { return {std::move(out_)}; }

 private:
  void separate();
  void open(char bracket);
  void close(char bracket);

  std::string out_;
  bool first_ = true;  // nothing written yet in the innermost object or array
};

}  // namespace tessaly::core
