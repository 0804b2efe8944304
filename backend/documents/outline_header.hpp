#pragma once
// The YAML header of the outline: the planning fields read from it, and changed fields written
// back into it line by line so that the author's own keys, comments and layout stay as written.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

namespace tessaly::documents {

inline constexpr std::array<std::string_view, 4> kExpectedKeys = {
    "expected_characters", "expected_locations", "expected_lore", "expected_relationships"};

/// The planning fields. An absent list reads as empty, an absent or unreadable target as none.
struct OutlineHeader {
  std::optional<long long> target_word_count;
  std::map<std::string, std::vector<std::string>, std::less<>> expected;  // by kExpectedKeys
  nlohmann::json chapters = nlohmann::json::array();

  OutlineHeader();
  bool operator==(const OutlineHeader&) const = default;
  /// The six fields as the planning form exchanges them.
  nlohmann::json to_json() const;
};

namespace outline {

struct ParsedHeader {
  YAML::Node mapping;  // null for an empty header
  OutlineHeader fields;
};

/// Reads a header's YAML. 422 naming the line when it is not YAML or not a mapping.
ParsedHeader parse_header(std::string_view yaml);

using HeaderChanges = std::vector<std::pair<std::string, nlohmann::json>>;

/// The fields whose value differs between `from` and `to`, as header entries.
HeaderChanges changed_fields(const OutlineHeader& from, const OutlineHeader& to);

/// `yaml` with each changed key's entry rewritten where it stands (new keys at the end) and
/// every other line kept. A header that cannot be edited by lines (flow style, quoted or
/// repeated keys) is written out whole from `mapping`, keeping every key but not comments.
std::string rewrite_header(std::string_view yaml, const YAML::Node& mapping,
                           const HeaderChanges& changes, std::string_view newline);

}  // namespace outline
}  // namespace tessaly::documents
