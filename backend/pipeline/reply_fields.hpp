#pragma once
// Lenient reading of a model's JSON answer: members may be missing, null or of the wrong type,
// and then count as absent.
#include <initializer_list>

#include <nlohmann/json.hpp>

namespace tessaly::pipeline {

/// The first of `keys` that holds a string, trimmed; "" when none does.
std::string reply_text(const nlohmann::json& reply, std::initializer_list<const char*> keys);

/// The first of `keys` that holds an array; an empty array when none does. An answer that is
/// itself an array counts as that array.
nlohmann::json reply_list(const nlohmann::json& reply, std::initializer_list<const char*> keys);

}  // namespace tessaly::pipeline
