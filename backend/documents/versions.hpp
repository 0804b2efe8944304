#pragma once
// A document's version: a hash of its bytes on disk, so an interface that read a file can say
// which text its save is based on, and the service can tell whether someone else wrote it since.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaly::documents {

/// The version of a text: 32 hexadecimal digits of its 128-bit XXH3 hash.
std::string content_version(std::string_view bytes);

/// Refuses a save based on `base_version` when the text on disk (`current`, nullopt when the file
/// is gone) is no longer that version: 409 with `changed` (or `gone`) as the detail, the file's
/// current `version` and `content` (both null when it is gone) and any `more` members. Without a
/// base version every save goes ahead, as older callers expect.
void require_base_version(const std::optional<std::string>& current,
                          const std::optional<std::string>& base_version, std::string changed,
                          std::string gone, nlohmann::json more = nlohmann::json::object());

}  // namespace tessaly::documents
