#pragma once
// The profile record as the interface edits it: identity fields, one entry per section (prose,
// trait blocks and an AI summary), the full AI summary, and every further member passed through.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "profiles/profile_types.hpp"

namespace tessaly::profiles {

using nlohmann::json;

struct TraitBlock {
  std::string id;
  std::string trait;
  std::string description;
  std::string importance = "background";

  bool operator==(const TraitBlock&) const = default;
};

struct ProfileSection {
  std::string content;
  std::vector<TraitBlock> trait_blocks;
  std::string ai_summary;

  bool empty() const { return content.empty() && trait_blocks.empty() && ai_summary.empty(); }
  bool operator==(const ProfileSection&) const = default;
};

struct ProfileRecord {
  std::string filename;
  std::string type;
  std::string name;
  std::string role;
  std::string status = "active";
  std::vector<std::string> tags;
  std::map<std::string, ProfileSection> sections;
  std::string full_ai_summary;
  /// The version of the file the record was read from (documents::content_version of its text),
  /// so a save can say what it was based on. Sent to the interface, never stored in the file.
  std::string version;
  /// Members the record carries beyond the ones above, kept as they came.
  json extra = json::object();

  bool operator==(const ProfileRecord&) const = default;
};

/// One row of a profile list. `error` is set when the file could not be read.
struct ProfileListEntry {
  std::string filename;
  std::string type;
  std::string name;
  std::string role;
  std::string status;
  std::string error;
};

/// The members of the record that are its own (everything else is `extra`).
bool is_record_member(std::string_view key);

json to_json(const ProfileRecord& record);
json to_json(const ProfileListEntry& entry);

/// Reads the members of a record as they are, without check_record.
ProfileRecord read_record_json(const json& object);

/// Reads a record sent by the interface: 422 naming the member for a missing or mistyped one,
/// 400 for values the profile file cannot hold (see check_record). `filename` is not read.
ProfileRecord record_from_json(const json& object);

/// Refuses what a profile cannot store faithfully: an unknown type or importance, a trait name
/// or section key over more than one line, a section key that reads as a template heading,
/// empty or repeated trait ids, a reserved or too deeply nested extra member. 400 with the reason.
void check_record(const ProfileRecord& record);

/// Adds an empty entry for every template section the record lacks.
void add_missing_sections(ProfileRecord& record);

}  // namespace tessaly::profiles
