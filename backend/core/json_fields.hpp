#pragma once
// Reading JSON: request bodies, stored files and replies, never nested deeper than a sane limit,
// and the one checked way to read a member. A required member that is missing or null, and any
// member of the wrong type (null included, unless the member is nullable), is a 422 naming the
// field.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::core {

using nlohmann::json;

/// The deepest nesting of arrays and objects any JSON text may have here.
inline constexpr size_t kMaxJsonDepth = 64;

/// Parses JSON text; a discarded value when it is invalid or nested deeper than kMaxJsonDepth.
json parse_json(std::string_view text);

/// Parses a request body that must be one JSON object nested no deeper than kMaxJsonDepth (400).
json parse_object_body(const std::string& body);

// Each reader takes the object, the member's key and, for members of nested objects, where the
// object sits ("providers[2]"), so a refusal names the field as the author's request holds it.

std::string require_string(const json& object, std::string_view key, std::string_view where = {});
std::optional<std::string> optional_string(const json& object, std::string_view key,
                                           std::string_view where = {});
/// A member the interface may send as null, which reads as absent.
std::optional<std::string> nullable_string(const json& object, std::string_view key,
                                           std::string_view where = {});
long long require_integer(const json& object, std::string_view key, std::string_view where = {});
std::optional<long long> optional_integer(const json& object, std::string_view key,
                                          std::string_view where = {});
std::optional<bool> optional_bool(const json& object, std::string_view key,
                                  std::string_view where = {});
/// A finite number that is not negative (prices, amounts of money); null reads as absent.
std::optional<double> nullable_amount(const json& object, std::string_view key,
                                      std::string_view where = {});
std::optional<std::vector<std::string>> optional_string_list(const json& object,
                                                             std::string_view key,
                                                             std::string_view where = {});
/// A map from names to texts ({"a": "x"}).
std::optional<std::map<std::string, std::string>> optional_string_map(const json& object,
                                                                      std::string_view key,
                                                                      std::string_view where = {});
/// A map from names to lists of texts ({"a": ["x", "y"]}).
std::optional<std::map<std::string, std::vector<std::string>>> optional_string_list_map(
    const json& object, std::string_view key, std::string_view where = {});
/// A member the interface may send as null, which reads as absent.
std::optional<long long> nullable_integer(const json& object, std::string_view key,
                                          std::string_view where = {});
std::optional<std::vector<std::string>> nullable_string_list(const json& object,
                                                             std::string_view key,
                                                             std::string_view where = {});
/// A member that must be an object or a list; returned in place.
const json& require_object(const json& object, std::string_view key, std::string_view where = {});
const json& require_array(const json& object, std::string_view key, std::string_view where = {});
std::optional<json> optional_array(const json& object, std::string_view key,
                                   std::string_view where = {});
/// An object member read in place; absent gives nullptr, anything else but an object is a 422.
const json* optional_object(const json& object, std::string_view key, std::string_view where = {});
/// A list whose entries must all be objects; each is read with the readers above.
std::optional<std::vector<json>> optional_object_list(const json& object, std::string_view key,
                                                      std::string_view where = {});
/// The same, required (422 when absent).
std::vector<json> require_object_list(const json& object, std::string_view key,
                                      std::string_view where = {});
/// A required list of whole numbers (422 when absent or of another type).
std::vector<long long> require_integer_list(const json& object, std::string_view key,
                                            std::string_view where = {});

/// A text member of a file the app wrote, read leniently: `fallback` when it is absent or not a
/// text (a hand-edited file never stops a project from opening).
std::string stored_string(const json& object, std::string_view key, std::string fallback = {});

/// The name of a member of a nested object as refusals show it: "providers[2].id".
std::string field_name(std::string_view where, std::string_view key);

namespace testing {
/// Called with the key and the expected kind ("string", "integer", "query"…) of every top-level
/// member a handler reads; lets a test learn which fields each route takes.
using FieldObserver = std::function<void(std::string_view key, std::string_view kind)>;
void set_field_observer(FieldObserver observer);
/// Reports one read to the observer (used by the readers and the query accessor).
void observe_field(std::string_view key, std::string_view kind, std::string_view where = {});
}  // namespace testing

}  // namespace tessaly::core
