#pragma once
// JSON text to a json value and back at memory speed: a 1 MB chapter in a request or a reply is
// never handled a character at a time through a state machine. simdjson validates, unescapes and
// bounds the nesting of request text in its one pass; replies are written with runs of plain
// characters copied whole.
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

}  // namespace tessaly::core
