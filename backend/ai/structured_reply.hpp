#pragma once
// Reading structured (JSON) answers from models that wrap them in prose or code fences.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaly::ai {

/// The first JSON object or array in `text`: the whole text, else a fenced block, else the first
/// balanced {...} or [...] that parses. nullopt when there is none.
std::optional<nlohmann::json> extract_json(std::string_view text);

/// `text` without one code fence around the whole of it (models like to fence Markdown too).
std::string_view strip_outer_fence(std::string_view text);

}  // namespace tessaly::ai
