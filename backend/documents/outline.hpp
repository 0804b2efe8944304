#pragma once
// notes/outline.md as the planning form sees it: the planning fields of its YAML header, the
// preamble, and the "## " sections. Saving writes back only what the form changed; an unchanged
// form leaves the file byte for byte as it was.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "documents/outline_header.hpp"

namespace tessaly::documents {

namespace fs = std::filesystem;

struct OutlineSection {
  std::string heading;
  std::string content;
  bool operator==(const OutlineSection&) const = default;
};

struct OutlineDocument {
  bool exists = false;  // notes/outline.md is on disk
  OutlineHeader header;
  std::string preamble;
  std::vector<OutlineSection> sections;
};

/// What a save sends. A header field left out keeps the file's value.
struct OutlineEdit {
  std::optional<std::optional<long long>> target_word_count;
  std::map<std::string, std::vector<std::string>, std::less<>> expected;
  std::optional<nlohmann::json> chapters;
  std::string preamble;
  std::vector<OutlineSection> sections;
};

fs::path outline_path(const fs::path& root);

/// The outline (an empty one when the file is missing). 422 when its header cannot be read.
OutlineDocument read_outline(const fs::path& root);

/// The text a save of `edit` would write, written nowhere (the journal of unsaved text keeps it).
std::string outline_text(const fs::path& root, const OutlineEdit& edit);

/// Writes the form back (creating the file when missing). 422 when the file's header cannot be
/// read (it is never overwritten then), 400 for a heading of more than one line.
void save_outline(const fs::path& root, const OutlineEdit& edit);

/// What the progress gauge reads; never fails on a bad header (it reads as none).
struct OutlineFacts {
  bool present = false;
  bool has_frontmatter = false;
  OutlineHeader header;
};
OutlineFacts outline_facts(const fs::path& root);

}  // namespace tessaly::documents
