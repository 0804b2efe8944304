/*
 * Looks through the keys in order and takes the first member of the wanted type, passing over ones
 * that are missing or of another type; a string ends the search even when it trims to "".
 */
#include "pipeline/reply_fields.hpp"

#include "core/text.hpp"

namespace tessaly::pipeline {

std::string reply_text(const nlohmann::json& reply, std::initializer_list<const char*> keys) {
  if (!reply.is_object()) return "";
  for (const char* key : keys) {
    auto it = reply.find(key);
    if (it != reply.end() && it->is_string()) return core::trimmed(it->get<std::string>());
  }
  return "";
}

nlohmann::json reply_list(const nlohmann::json& reply, std::initializer_list<const char*> keys) {
  if (reply.is_array()) return reply;
  if (reply.is_object()) {
    for (const char* key : keys) {
      auto it = reply.find(key);
      if (it != reply.end() && it->is_array()) return *it;
    }
  }
  return nlohmann::json::array();
}

}  // namespace tessaly::pipeline
