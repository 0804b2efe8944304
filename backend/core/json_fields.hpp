#pragma once
// Reading members of a request body. A missing or mistyped member is a 422 naming it.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::core {

using nlohmann::json;

/// Parses a request body that must be one JSON object (400 otherwise).
json parse_object_body(std::string_view body);

std::string require_string(const json& object, std::string_view key);
/// Absent or null gives nullopt; any other non-string is a 422.
std::optional<std::string> optional_string(const json& object, std::string_view key);
long long require_integer(const json& object, std::string_view key);
std::optional<long long> optional_integer(const json& object, std::string_view key);
std::optional<bool> optional_bool(const json& object, std::string_view key);
std::optional<std::vector<std::string>> optional_string_list(const json& object,
                                                             std::string_view key);
/// A member that must be a JSON object or a list; returned in place.
const json& require_object(const json& object, std::string_view key);
const json& require_array(const json& object, std::string_view key);
/// Absent or null gives nullopt; anything but a list is a 422.
std::optional<json> optional_array(const json& object, std::string_view key);
/// Absent or null gives nullopt; anything but a list of objects is a 422.
std::optional<std::vector<json>> optional_object_list(const json& object, std::string_view key);
/// The same, required (422 when absent).
std::vector<json> require_object_list(const json& object, std::string_view key);
/// A required list of whole numbers (422 when absent or of another type).
std::vector<long long> require_integer_list(const json& object, std::string_view key);

}  // namespace tessaly::core
