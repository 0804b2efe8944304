/*
 * Parses JSON under a depth limit and reads members from it with checked types. The required,
 * optional and nullable readers share find_member(), which reports the read to a test observer and
 * tells an absent member (nullptr) from a null one; the reader then decides what null means and
 * throws a 422 that names the field. Some readers settle absence and null themselves and leave the
 * type check to an optional twin. stored_string() stands apart, falling back where the others
 * throw. The observer is shared between threads and guarded by a mutex.
 */
#include "core/json_fields.hpp"

#include <climits>
#include <cmath>
#include <mutex>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/json_text.hpp"

namespace tessaly::core {
namespace {

// A function static, like the observer below, so it is built on first use even while other static
// objects are still being set up.
std::mutex& observer_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Empty until a test sets one; hold observer_mutex() while touching it.
testing::FieldObserver& observer() {
  static testing::FieldObserver instance;
  return instance;
}

/// The member, or nullptr when it is absent. A null member counts as present: only the readers
/// of nullable members take null for absent.
const json* find_member(const json& object, std::string_view key, std::string_view kind,
                        std::string_view where) {
  // Reported before the lookup, so the observer hears of fields the request left out.
  testing::observe_field(key, kind, where);
  // A value that is no object reads as having no members, so a required reader calls the field
  // missing.
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  // Points into `object`, so it is good only while that lives unchanged.
  return it == object.end() ? nullptr : &*it;
}

ApiError missing(std::string_view where, std::string_view key) {
  return unprocessable(fmt::format("The field '{}' is required.", field_name(where, key)));
}

// With where "providers[2]", key "id" and type "a string" this reads: The field 'providers[2].id'
// must be a string.
ApiError mistyped(std::string_view where, std::string_view key, std::string_view type) {
  return unprocessable(fmt::format("The field '{}' must be {}.", field_name(where, key), type));
}

// One entry of another type refuses the whole list, and the message names the list, not the entry.
// When this returns, the optional holds a value, empty list included; callers may rely on that.
std::optional<std::vector<std::string>> string_list_of(const json& value, std::string_view where,
                                                       std::string_view key) {
  if (!value.is_array()) throw mistyped(where, key, "a list of strings");
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_string()) throw mistyped(where, key, "a list of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

// Drops the too-deep flag, so callers cannot tell deep nesting from invalid text;
// parse_object_body() keeps the two apart.
json parse_json(std::string_view text) { return parse_json_text(text, kMaxJsonDepth).value; }

json parse_object_body(const std::string& body) {
  // The last argument is the spare capacity behind the text in the body's own buffer, which a
  // string_view could not supply.
  auto [parsed, too_deep] = parse_json_text(body, kMaxJsonDepth, body.capacity() - body.size());
  // Tested first because a text nested too deeply also comes back discarded and would otherwise be
  // reported as invalid JSON.
  if (too_deep)
    throw bad_request(
        fmt::format("The request body is nested too deeply (more than {} levels).", kMaxJsonDepth));
  if (parsed.is_discarded()) throw bad_request("The request body is not valid JSON.");
  if (!parsed.is_object()) throw bad_request("The request body must be a JSON object.");
  return parsed;
}

std::string stored_string(const json& object, std::string_view key, std::string fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  // An absent member, a null and a number all give the fallback, with no error and no report to
  // the observer.
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::move(fallback);
}

std::string field_name(std::string_view where, std::string_view key) {
  // At the top level `where` is empty and the key stands alone, without a leading dot.
  return where.empty() ? std::string(key) : fmt::format("{}.{}", where, key);
}

std::string require_string(const json& object, std::string_view key, std::string_view where) {
  const json* member = find_member(object, key, "string", where);
  // Null counts as missing: {"title": null} is told the field is required, {"title": 5} that it
  // must be a string. An empty string passes.
  if (!member || member->is_null()) throw missing(where, key);
  if (!member->is_string()) throw mistyped(where, key, "a string");
  return member->get<std::string>();
}

std::optional<std::string> nullable_string(const json& object, std::string_view key,
                                           std::string_view where) {
  const json* member = find_member(object, key, "nullable_string", where);
  // Absent and null come back alike, so a handler that must tell them apart cannot use this
  // reader.
  if (!member || member->is_null()) return std::nullopt;
  if (!member->is_string()) throw mistyped(where, key, "a string or null");
  return member->get<std::string>();
}

std::optional<std::string> optional_string(const json& object, std::string_view key,
                                           std::string_view where) {
  const json* member = find_member(object, key, "string", where);
  if (!member) return std::nullopt;
  // Unlike in nullable_string(), a null gets this far and is refused.
  if (!member->is_string()) throw mistyped(where, key, "a string");
  return member->get<std::string>();
}

long long require_integer(const json& object, std::string_view key, std::string_view where) {
  if (const json* member = find_member(object, key, "integer", where); !member || member->is_null())
    throw missing(where, key);
  // Absence was ruled out above, and for a present member optional_integer() returns a value or
  // throws, so the dereference holds. The observer hears of the key twice.
  return *optional_integer(object, key, where);
}

// A value held as floating point, such as 2.0, is refused even though it is whole.
// 9223372036854775807 passes and 9223372036854775808 is refused.
std::optional<long long> optional_integer(const json& object, std::string_view key,
                                          std::string_view where) {
  const json* member = find_member(object, key, "integer", where);
  if (!member) return std::nullopt;
  // An unsigned number beyond the signed range would wrap round; it is no whole number we take.
  if (!member->is_number_integer() ||
      (member->is_number_unsigned() &&
       member->get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)))
    throw mistyped(where, key, "a whole number");
  return member->get<long long>();
}

std::optional<double> nullable_amount(const json& object, std::string_view key,
                                      std::string_view where) {
  const json* member = find_member(object, key, "nullable_amount", where);
  if (!member || member->is_null()) return std::nullopt;
  // is_number() has to come first, since get<double>() throws the library's own error on a text.
  // Infinity and NaN would slip past the sign test, hence isfinite(). 0 passes, -0.01 does not.
  if (!member->is_number() || !std::isfinite(member->get<double>()) || member->get<double>() < 0)
    throw mistyped(where, key, "a number of at least 0");
  return member->get<double>();
}

std::optional<bool> optional_bool(const json& object, std::string_view key,
                                  std::string_view where) {
  const json* member = find_member(object, key, "boolean", where);
  if (!member) return std::nullopt;
  // No conversion is made: 0, 1, "true" and null are refused.
  if (!member->is_boolean()) throw mistyped(where, key, "true or false");
  return member->get<bool>();
}

std::optional<std::vector<std::string>> optional_string_list(const json& object,
                                                             std::string_view key,
                                                             std::string_view where) {
  const json* member = find_member(object, key, "string_list", where);
  if (!member) return std::nullopt;
  // A null is refused there as not being a list.
  return string_list_of(*member, where, key);
}

std::optional<std::map<std::string, std::string>> optional_string_map(const json& object,
                                                                      std::string_view key,
                                                                      std::string_view where) {
  const json* member = find_member(object, key, "string_map", where);
  if (!member) return std::nullopt;
  if (!member->is_object()) throw mistyped(where, key, "a map of names to strings");
  // Sorted by name, so the order in the request is not kept. An empty object gives an empty map,
  // not nullopt.
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : member->items()) {
    if (!value.is_string()) throw mistyped(where, key, "a map of names to strings");
    out[name] = value.get<std::string>();
  }
  return out;
}

std::optional<std::map<std::string, std::vector<std::string>>> optional_string_list_map(
    const json& object, std::string_view key, std::string_view where) {
  const json* member = find_member(object, key, "string_list_map", where);
  if (!member) return std::nullopt;
  if (!member->is_object()) throw mistyped(where, key, "a map of names to lists of strings");
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [name, value] : member->items()) {
    // Checked here so that the message speaks of a map; a wrong entry inside a list is refused by
    // string_list_of() in its own words.
    if (!value.is_array()) throw mistyped(where, key, "a map of names to lists of strings");
    out[name] = *string_list_of(value, where, key);
  }
  return out;
}

std::optional<long long> nullable_integer(const json& object, std::string_view key,
                                          std::string_view where) {
  const json* member = find_member(object, key, "nullable_integer", where);
  if (!member || member->is_null()) return std::nullopt;
  // Null is settled, so the type and range checks can be shared. The observer gets the key under
  // two kinds, "nullable_integer" and then "integer".
  return optional_integer(object, key, where);
}

std::optional<std::vector<std::string>> nullable_string_list(const json& object,
                                                             std::string_view key,
                                                             std::string_view where) {
  const json* member = find_member(object, key, "nullable_string_list", where);
  // Null and absent give nullopt, while an empty list stays an empty list.
  if (!member || member->is_null()) return std::nullopt;
  return string_list_of(*member, where, key);
}

// The reference points into `object`: do not pass a temporary and keep the result. An empty object
// passes.
const json& require_object(const json& object, std::string_view key, std::string_view where) {
  const json* member = find_member(object, key, "object", where);
  if (!member || member->is_null()) throw missing(where, key);
  if (!member->is_object()) throw mistyped(where, key, "an object");
  return *member;
}

const json& require_array(const json& object, std::string_view key, std::string_view where) {
  const json* member = find_member(object, key, "array", where);
  if (!member || member->is_null()) throw missing(where, key);
  // Only the list itself is checked; its entries are left to the caller.
  if (!member->is_array()) throw mistyped(where, key, "a list");
  return *member;
}

const json* optional_object(const json& object, std::string_view key, std::string_view where) {
  const json* member = find_member(object, key, "object", where);
  // Null is refused here, so nullptr means the member was absent.
  if (member && !member->is_object()) throw mistyped(where, key, "an object");
  return member;
}

std::optional<json> optional_array(const json& object, std::string_view key,
                                   std::string_view where) {
  const json* member = find_member(object, key, "array", where);
  if (!member) return std::nullopt;
  if (!member->is_array()) throw mistyped(where, key, "a list");
  // Copied, so unlike the result of require_array() it may outlive `object`.
  return *member;
}

std::optional<std::vector<json>> optional_object_list(const json& object, std::string_view key,
                                                      std::string_view where) {
  const json* member = find_member(object, key, "object_list", where);
  if (!member) return std::nullopt;
  if (!member->is_array()) throw mistyped(where, key, "a list of objects");
  std::vector<json> out;
  out.reserve(member->size());
  for (const auto& item : *member) {
    // One entry that is no object refuses the whole list; the message does not say which one.
    // Accepted entries are copied.
    if (!item.is_object()) throw mistyped(where, key, "a list of objects");
    out.push_back(item);
  }
  return out;
}

std::vector<json> require_object_list(const json& object, std::string_view key,
                                      std::string_view where) {
  if (const json* member = find_member(object, key, "object_list", where);
      !member || member->is_null())
    throw missing(where, key);
  // Works like require_integer(): with absence and null ruled out, the optional reader returns a
  // list or throws.
  return *optional_object_list(object, key, where);
}

std::vector<long long> require_integer_list(const json& object, std::string_view key,
                                            std::string_view where) {
  const json* member = find_member(object, key, "integer_list", where);
  if (!member || member->is_null()) throw missing(where, key);
  if (!member->is_array()) throw mistyped(where, key, "a list of whole numbers");
  std::vector<long long> out;
  out.reserve(member->size());
  for (const auto& item : *member) {
    // The same range rule as in optional_integer(): an entry above LLONG_MAX is refused instead of
    // wrapping to a negative number.
    if (!item.is_number_integer() ||
        (item.is_number_unsigned() &&
         item.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)))
      throw mistyped(where, key, "a list of whole numbers");
    out.push_back(item.get<long long>());
  }
  return out;
}

namespace testing {

// Replaces the previous observer; passing an empty function turns reporting off.
void set_field_observer(FieldObserver observer_fn) {
  std::lock_guard lock(observer_mutex());
  observer() = std::move(observer_fn);
}

void observe_field(std::string_view key, std::string_view kind, std::string_view where) {
  if (!where.empty()) return;  // only the request's own members
  std::lock_guard lock(observer_mutex());
  // Runs with the lock held, so an observer must not read top-level fields or set an observer
  // itself: both would lock the same mutex again.
  if (observer()) observer()(key, kind);
}

}  // namespace testing

}  // namespace tessaly::core
