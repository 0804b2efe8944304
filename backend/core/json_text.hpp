#pragma once
// JSON text to a json value and back at memory speed: a 1 MB chapter in a request or a reply is
// never handled a character at a time through a state machine. simdjson validates and unescapes
// request text (callers bound the nesting first, json_fields.hpp); replies are written with runs
// of plain characters copied whole.
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaly::core {

/// The value `text` holds; a discarded value when it is not valid JSON (or not valid UTF-8).
nlohmann::json parse_json_text(std::string_view text);

/// `value` as compact JSON text, exactly as nlohmann's dump() with invalid UTF-8 replaced by
/// U+FFFD writes it.
std::string dump_json(const nlohmann::json& value);

}  // namespace tessaly::core
