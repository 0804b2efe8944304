#include "core/json_fields.hpp"

#include <fmt/core.h>

#include "core/error.hpp"

namespace tessaly::core {
namespace {

const json* find_member(const json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

ApiError missing(std::string_view key) {
  return unprocessable(fmt::format("The field '{}' is required.", key));
}

ApiError mistyped(std::string_view key, std::string_view type) {
  return unprocessable(fmt::format("The field '{}' must be {}.", key, type));
}

}  // namespace

json parse_object_body(std::string_view body) {
  json parsed = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) throw bad_request("The request body is not valid JSON.");
  if (!parsed.is_object()) throw bad_request("The request body must be a JSON object.");
  return parsed;
}

std::string require_string(const json& object, std::string_view key) {
  auto value = optional_string(object, key);
  if (!value) throw missing(key);
  return *value;
}

std::optional<std::string> optional_string(const json& object, std::string_view key) {
  const json* member = find_member(object, key);
  if (!member) return std::nullopt;
  if (!member->is_string()) throw mistyped(key, "a string");
  return member->get<std::string>();
}

long long require_integer(const json& object, std::string_view key) {
  auto value = optional_integer(object, key);
  if (!value) throw missing(key);
  return *value;
}

std::optional<long long> optional_integer(const json& object, std::string_view key) {
  const json* member = find_member(object, key);
  if (!member) return std::nullopt;
  if (!member->is_number_integer()) throw mistyped(key, "a whole number");
  return member->get<long long>();
}

std::optional<bool> optional_bool(const json& object, std::string_view key) {
  const json* member = find_member(object, key);
  if (!member) return std::nullopt;
  if (!member->is_boolean()) throw mistyped(key, "true or false");
  return member->get<bool>();
}

std::optional<std::vector<std::string>> optional_string_list(const json& object,
                                                             std::string_view key) {
  const json* member = find_member(object, key);
  if (!member) return std::nullopt;
  if (!member->is_array()) throw mistyped(key, "a list of strings");
  std::vector<std::string> out;
  for (const auto& item : *member) {
    if (!item.is_string()) throw mistyped(key, "a list of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

const json& require_object(const json& object, std::string_view key) {
  const json* member = find_member(object, key);
  if (!member) throw missing(key);
  if (!member->is_object()) throw mistyped(key, "an object");
  return *member;
}

const json& require_array(const json& object, std::string_view key) {
  const json* member = find_member(object, key);
  if (!member) throw missing(key);
  if (!member->is_array()) throw mistyped(key, "a list");
  return *member;
}

std::optional<json> optional_array(const json& object, std::string_view key) {
  const json* member = find_member(object, key);
  if (!member) return std::nullopt;
  if (!member->is_array()) throw mistyped(key, "a list");
  return *member;
}

std::optional<std::vector<json>> optional_object_list(const json& object, std::string_view key) {
  const json* member = find_member(object, key);
  if (!member) return std::nullopt;
  if (!member->is_array()) throw mistyped(key, "a list of objects");
  std::vector<json> out;
  for (const auto& item : *member) {
    if (!item.is_object()) throw mistyped(key, "a list of objects");
    out.push_back(item);
  }
  return out;
}

std::vector<json> require_object_list(const json& object, std::string_view key) {
  auto list = optional_object_list(object, key);
  if (!list) throw missing(key);
  return *list;
}

std::vector<long long> require_integer_list(const json& object, std::string_view key) {
  const json* member = find_member(object, key);
  if (!member) throw missing(key);
  if (!member->is_array()) throw mistyped(key, "a list of whole numbers");
  std::vector<long long> out;
  for (const auto& item : *member) {
    if (!item.is_number_integer()) throw mistyped(key, "a list of whole numbers");
    out.push_back(item.get<long long>());
  }
  return out;
}

}  // namespace tessaly::core
