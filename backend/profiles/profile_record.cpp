/*
 * Converts profile records to and from JSON and enforces the rules a record must meet. Incoming
 * JSON passes two stages: the first settles shape and defaults, the second checks names, levels,
 * ids and nesting, and `record_from_json` runs both in that order. Members the record does not
 * know travel in `extra` and are put back at the top level on output, so they survive a round
 * trip. The profile file code relies on the same member list and on the same filling in of
 * template sections.
 */
#include "profiles/profile_record.hpp"

#include <set>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/text.hpp"

namespace tessaly::profiles {
namespace {

// Decides what counts as known; other names are collected in `extra`. A new record member has to
// be added here or it would be stored there as well. "filename" and "version" are listed but not
// read by `read_record_json`, so values sent for them are ignored.
constexpr std::string_view kRecordMembers[] = {"filename", "type",     "name",
                                               "role",     "status",   "tags",
                                               "sections", "full_ai_summary", "version"};
/// Front-matter keys the file format uses for itself.
constexpr std::string_view kReservedMembers[] = {"trait_ids"};
constexpr size_t kMaxExtraDepth = 32;

bool one_line(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

// Counts the value itself as level 1, so a plain number gives 1 and {"a": [1]} gives 3. It keeps
// its own stack instead of recursing, so deeply nested input cannot exhaust the call stack.
size_t depth_of(const json& value) {
  size_t deepest = 0;
  std::vector<std::pair<const json*, size_t>> stack{{&value, 1}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    // Stops at the first node past the limit and returns 33, which is all the caller's comparison
    // needs.
    if (deepest > kMaxExtraDepth) break;
    if (node->is_structured())
      for (const auto& child : *node) stack.push_back({&child, depth + 1});
  }
  return deepest;
}

// Only the id is required. An absent importance becomes "background", while a given one is taken
// as it is and left for `check_record` to judge.
TraitBlock trait_from_json(const json& object, const std::string& where) {
  TraitBlock block;
  block.id = core::require_string(object, "id", where);
  block.trait = core::optional_string(object, "trait", where).value_or("");
  block.description = core::optional_string(object, "description", where).value_or("");
  block.importance = core::optional_string(object, "importance", where).value_or("background");
  return block;
}

ProfileSection section_from_json(const json& sections, const std::string& key) {
  const std::string where = "profile.sections";
  const json& object = core::require_object(sections, key, where);
  const std::string inside = core::field_name(where, key);
  ProfileSection section;
  section.content = core::optional_string(object, "content", inside).value_or("");
  section.ai_summary = core::optional_string(object, "ai_summary", inside).value_or("");
  if (const auto blocks = core::optional_object_list(object, "trait_blocks", inside)) {
    // The index goes into the error path, so a bad third trait is reported under
    // "trait_blocks[2]".
    for (size_t i = 0; i < blocks->size(); ++i)
      section.trait_blocks.push_back(
          trait_from_json((*blocks)[i], fmt::format("{}.trait_blocks[{}]", inside, i)));
  }
  return section;
}

}  // namespace

bool is_record_member(std::string_view key) {
  for (std::string_view member : kRecordMembers)
    if (member == key) return true;
  return false;
}

json to_json(const ProfileRecord& record) {
  json sections = json::object();
  for (const auto& [key, section] : record.sections) {
    json blocks = json::array();
    for (const auto& block : section.trait_blocks)
      blocks.push_back({{"id", block.id},
                        {"trait", block.trait},
                        {"description", block.description},
                        {"importance", block.importance}});
    sections[key] = {
        {"content", section.content}, {"trait_blocks", blocks}, {"ai_summary", section.ai_summary}};
  }
  // Extra members go in first and the record's own are laid over them, so on an equal name the
  // record's value wins.
  json out = record.extra.is_object() ? record.extra : json::object();
  out.update(json{{"filename", record.filename},
                  {"type", record.type},
                  {"name", record.name},
                  {"role", record.role},
                  {"status", record.status},
                  {"tags", record.tags},
                  {"sections", sections},
                  {"full_ai_summary", record.full_ai_summary}});
  // Left out when empty, so a reader of the JSON can tell that no version is set.
  if (!record.version.empty()) out["version"] = record.version;
  return out;
}

json to_json(const ProfileListEntry& entry) {
  json out = {{"filename", entry.filename},
              {"type", entry.type},
              {"name", entry.name},
              {"role", entry.role},
              {"status", entry.status}};
  if (!entry.error.empty()) out["error"] = entry.error;
  return out;
}

ProfileRecord record_from_json(const json& object) {
  ProfileRecord record = read_record_json(object);
  check_record(record);
  return record;
}

// Checks shape and fills defaults without judging values: an unknown type, a blank name or an odd
// importance passes here and is refused by `check_record`.
ProfileRecord read_record_json(const json& object) {
  if (!object.is_object()) throw core::unprocessable("The profile must be an object.");
  ProfileRecord record;
  const std::string where = "profile";
  record.type = core::require_string(object, "type", where);
  record.name = core::require_string(object, "name", where);
  record.role = core::optional_string(object, "role", where).value_or("");
  record.status = core::optional_string(object, "status", where).value_or("active");
  record.tags =
      core::optional_string_list(object, "tags", where).value_or(std::vector<std::string>{});
  record.full_ai_summary = core::optional_string(object, "full_ai_summary", where).value_or("");
  if (const json* sections = core::optional_object(object, "sections", where)) {
    // Section keys are taken as they come, including ones the template does not have.
    for (const auto& item : sections->items())
      record.sections[item.key()] = section_from_json(*sections, item.key());
  }
  for (const auto& [key, value] : object.items())
    if (!is_record_member(key)) record.extra[key] = value;
  return record;
}

void check_record(const ProfileRecord& record) {
  const ProfileType& type = require_type(record.type);
  if (core::trim_view(record.name).empty()) throw core::bad_request("A profile needs a name.");
  std::set<std::string> ids;
  for (const auto& [key, section] : record.sections) {
    // Sections outside the template are allowed, with stricter rules for their names.
    if (!find_section(type, key)) {
      if (key.empty() || !one_line(key) || key != core::trim_view(key))
        throw core::bad_request(fmt::format(
            "The section name '{}' must be one line without blanks at either end.", key));
      // A custom section called "Physical Traits" in a character profile would match the
      // template's own section of that heading, and the two could not be told apart.
      if (section_for_heading(type, key))
        throw core::bad_request(fmt::format(
            "The section name '{}' is taken by a section of the {} template.", key, type.key));
    }
    for (const auto& block : section.trait_blocks) {
      // The second comparison demands the level's exact spelling, so a variant that
      // `importance_level` merely recognises is refused, not stored.
      if (!importance_level(block.importance) ||
          *importance_level(block.importance) != block.importance)
        throw core::bad_request(fmt::format(
            "The trait '{}' has the importance '{}'. Use core, present, background, contextual "
            "or hidden.",
            block.trait, block.importance));
      // In the file the name shares one line with its importance, as in "- Height [core]:", so a
      // line break would split it.
      if (!one_line(block.trait))
        throw core::bad_request(fmt::format("The trait name '{}' must be one line.", block.trait));
      if (block.id.empty() || !one_line(block.id))
        throw core::bad_request("Every trait block needs an id of one line.");
      // `insert` reports false for an id already seen. The set is declared outside the section
      // loop, so a repeat in another section is caught too.
      if (!ids.insert(block.id).second)
        throw core::bad_request(fmt::format("Two trait blocks share the id '{}'.", block.id));
    }
  }
  for (const auto& [key, value] : record.extra.items()) {
    // An extra member called "trait_ids" would collide with the list `write_profile_file` adds
    // under that name.
    for (std::string_view reserved : kReservedMembers)
      if (key == reserved)
        throw core::bad_request(
            fmt::format("'{}' is a name profile files keep for themselves.", key));
    if (depth_of(value) > kMaxExtraDepth)
      throw core::bad_request(fmt::format("The member '{}' is nested too deeply.", key));
  }
}

// Gives a record an empty entry for each template section it lacks. `try_emplace` leaves existing
// sections untouched, so calling it twice changes nothing more. An unknown type is passed over
// quietly, where `check_record` would go through `require_type`.
void add_missing_sections(ProfileRecord& record) {
  const ProfileType* type = find_type(record.type);
  if (!type) return;
  for (const auto& section : type->sections) record.sections.try_emplace(std::string(section.key));
}

}  // namespace tessaly::profiles
