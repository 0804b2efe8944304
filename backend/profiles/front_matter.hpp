#pragma once
// The YAML block at the top of a profile file, read into JSON values and written back so that
// every JSON value (strings that look like numbers, nulls, nested lists) returns as it was.
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::profiles {

using nlohmann::json;

/// A profile file that cannot be read; the message says why in plain words.
class ProfileFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FrontMatterSplit {
  std::string_view yaml;  // between the two "---" lines
  std::string_view body;  // everything after the closing "---" line
};

/// Splits "---\n<yaml>\n---\n<body>". Throws ProfileFormatError when the file does not open with
/// a front matter block or the block is never closed.
FrontMatterSplit split_front_matter(std::string_view text);

/// The block as a JSON object. Quoted scalars are strings; plain ones are null, true, false,
/// numbers or strings as YAML reads them, except under `text_keys`, whose scalars (and list
/// items) stay the text as written. Throws ProfileFormatError for YAML that does not parse, a
/// block that is not a mapping, or one too large or too deeply nested to be a profile's.
json read_front_matter(std::string_view yaml, std::span<const std::string_view> text_keys = {});

/// Writes the members in the order given as a YAML block (without the "---" lines). Strings are
/// always double-quoted, so they read back as strings.
std::string write_front_matter(const std::vector<std::pair<std::string, json>>& members);

}  // namespace tessaly::profiles
