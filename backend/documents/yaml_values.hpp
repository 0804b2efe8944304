#pragma once
// YAML values as JSON and back, for headers the interface edits as JSON. Plain scalars are read
// the YAML 1.2 way (null, true/false, numbers, else text); a quoted scalar is always text.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

namespace tessaly::documents {

/// The JSON form of a parsed YAML node. Deeper than 64 levels is a 422.
nlohmann::json yaml_to_json(const YAML::Node& node);

/// One top-level `key: value` entry in block style, every line ending in "\n". Texts that would
/// read back as something else (numbers, booleans, null) are quoted.
std::string emit_yaml_entry(std::string_view key, const nlohmann::json& value);

/// A whole mapping in block style, keys in their order (for headers that cannot be edited line
/// by line). Every line ends in "\n".
std::string emit_yaml_mapping(const nlohmann::ordered_json& mapping);

}  // namespace tessaly::documents
