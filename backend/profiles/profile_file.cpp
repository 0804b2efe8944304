/*
 * Turns a profile record into Markdown text with front matter and turns such text back into a
 * record. Reading evens out line feeds, splits off and reads the front matter, parses the body
 * into sections, and then completes the result with stray opening text, trait ids and absent
 * template sections. Writing emits the same parts in file order, and the checked writer runs its
 * own output through the reader and compares the two records before handing the text out. Format
 * errors are worded as fragments such as "it is larger than…", for a caller to put into a
 * sentence.
 */
#include "profiles/profile_file.hpp"

#include <algorithm>
#include <set>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/ids.hpp"
#include "core/text.hpp"
#include "profiles/section_text.hpp"

namespace tessaly::profiles {
namespace {

constexpr std::string_view kFullSummaryHeading = "# Full AI Summary";
// Passed to each `read_front_matter` call here, so `culprit` tests a member under the same terms
// as the real reader.
constexpr std::string_view kTextKeys[] = {"name", "role", "status", "tags", "type"};

Grammar file_grammar(const ProfileType& type) { return Grammar{&type}; }

/// A file saved on Windows (every line feed after a carriage return) reads as plain line feeds.
std::string plain_line_feeds(std::string_view text) {
  // Converts when each line feed follows a carriage return: "a\r\nb\r\n" counts 2 and 2 and
  // becomes "a\nb\n". One bare line feed is enough to leave the text as it is. Output of
  // `write_profile_file` starts with "---" and a bare line feed, so carriage returns inside a
  // record's texts survive this step.
  size_t feeds = 0, crlf = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++feeds;
    if (i > 0 && text[i - 1] == '\r') ++crlf;
  }
  if (feeds == 0 || crlf != feeds) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// A missing or null member gives the fallback; a value of another kind than text throws, so it is
// not silently replaced.
std::string text_member(const json& front, std::string_view key, std::string fallback) {
  auto it = front.find(key);
  if (it == front.end() || it->is_null()) return fallback;
  if (!it->is_string())
    throw ProfileFormatError("its front matter's \"" + std::string(key) + "\" is not plain text");
  return it->get<std::string>();
}

std::vector<std::string> tags_member(const json& front) {
  std::vector<std::string> tags;
  auto it = front.find("tags");
  if (it == front.end() || it->is_null()) return tags;
  if (it->is_string()) {  // "tags: brave, loyal" written by hand
    const std::string& text = it->get_ref<const std::string&>();
    // For "brave, loyal" (12 characters) the first comma is at 5, giving "brave" and a start of 6.
    // No further comma is found, so the end becomes 12, " loyal" is trimmed to "loyal", and a
    // start of 13 ends the loop. Empty pieces, as in "a,,b", are skipped.
    for (size_t start = 0; start <= text.size();) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      std::string tag = core::trimmed(std::string_view(text).substr(start, comma - start));
      if (!tag.empty()) tags.push_back(tag);
      start = comma + 1;
    }
    return tags;
  }
  if (!it->is_array()) throw ProfileFormatError("its front matter's \"tags\" is not a list");
  for (const auto& tag : *it) {
    if (!tag.is_string())
      throw ProfileFormatError("its front matter's \"tags\" holds a list or map");
    // List entries are kept exactly, without trimming, so tags written from a record come back
    // equal.
    tags.push_back(tag.get<std::string>());
  }
  return tags;
}

/// Stored ids where the file has them, fresh ones where it does not (or repeats one).
void assign_ids(ProfileRecord& record, const json& front) {
  const json* stored = nullptr;
  if (auto it = front.find("trait_ids"); it != front.end() && it->is_object()) stored = &*it;
  // Shared by all sections, because ids must be unique in the whole profile, as `check_record`
  // also demands.
  std::set<std::string> taken;
  for (auto& [key, section] : record.sections) {
    const json* ids = nullptr;
    if (stored)
      if (auto it = stored->find(key); it != stored->end() && it->is_array()) ids = &*it;
    for (size_t i = 0; i < section.trait_blocks.size(); ++i) {
      std::string id;
      // Ids go to blocks by position within the section: the third block takes the third stored
      // id. A block beyond the end of the list, such as one added by hand, has no id yet and gets
      // a new one below.
      if (ids && i < ids->size() && (*ids)[i].is_string()) id = (*ids)[i].get<std::string>();
      // With stored ids "a" and "a", the first block keeps "a" and the second gets a new id. An id
      // with a line break is replaced too, since `check_record` would refuse it.
      if (id.empty() || id.find_first_of("\r\n") != std::string::npos || taken.count(id))
        id = core::uuid_v4();
      taken.insert(id);
      section.trait_blocks[i].id = std::move(id);
    }
  }
}

/// Text above the first section: a "# Title" line is the file's title; anything else is kept
/// at the top of the first section so nothing written by hand is lost.
void keep_preamble(ProfileRecord& record, const ProfileType& type, std::string preamble) {
  std::string_view rest = core::trim_view(preamble);
  // "# Kael", a blank line and "Born at sea." leave "Born at sea."; a title line with nothing
  // below it leaves nothing.
  if (rest.starts_with("# ")) {
    size_t feed = rest.find('\n');
    rest = feed == std::string_view::npos ? std::string_view() : core::trim_view(rest.substr(feed));
  }
  if (rest.empty() || type.sections.empty()) return;
  // The lookup creates the section when the file did not have it. The rescued text goes in front
  // of existing content, separated by a blank line, which keeps the file's order.
  std::string& first = record.sections[std::string(type.sections.front().key)].content;
  first = first.empty() ? std::string(rest) : std::string(rest) + "\n\n" + first;
}

// Front matter in the order it is written: five fixed members, then the extra ones. Trait ids are
// not included; `write_profile_file` adds them at the end.
std::vector<std::pair<std::string, json>> front_members(const ProfileRecord& record) {
  std::vector<std::pair<std::string, json>> members = {{"name", record.name},
                                                       {"role", record.role},
                                                       {"status", record.status},
                                                       {"tags", record.tags},
                                                       {"type", record.type}};
  for (const auto& [key, value] : record.extra.items()) members.emplace_back(key, value);
  return members;
}

/// Every text of the record's body by member name, for saying which one is too large.
std::vector<std::pair<std::string, size_t>> body_sizes(const ProfileRecord& record) {
  // Starting with the full summary means the list is not empty even for a record without sections,
  // so `culprit` can use the largest entry without checking for one.
  std::vector<std::pair<std::string, size_t>> sizes = {
      {"full_ai_summary", record.full_ai_summary.size()}};
  for (const auto& [key, section] : record.sections) {
    const std::string at = "sections." + key;
    sizes.emplace_back(at + ".content", section.content.size());
    sizes.emplace_back(at + ".ai_summary", section.ai_summary.size());
    for (size_t i = 0; i < section.trait_blocks.size(); ++i)
      sizes.emplace_back(fmt::format("{}.trait_blocks[{}].description", at, i),
                         section.trait_blocks[i].description.size());
  }
  return sizes;
}

/// The member that keeps `text` from reading back, and why; empty when it cannot be told.
std::string culprit(const ProfileRecord& record, std::string_view reason) {
  // Writes and reads each member by itself, so a value that fails alone is named together with its
  // own error instead of the general reason.
  for (const auto& [key, value] : front_members(record)) {
    try {
      read_front_matter(write_front_matter({{key, value}}), kTextKeys);
    } catch (const ProfileFormatError& error) {
      return fmt::format("'profile.{}' cannot be stored: {}", key, error.what());
    }
  }
  // Depends on the reader's wording: a reason that mentions "front matter" is blamed on a
  // front-matter member, any other on the largest body text.
  if (reason.find("front matter") != std::string_view::npos) {
    // Each member reads alone, so together they pass the reader's size: name the largest.
    std::string largest;
    size_t most = 0;
    for (const auto& [key, value] : front_members(record))
      if (size_t size = value.dump().size(); size > most) most = size, largest = key;
    return fmt::format("'profile.{}' cannot be stored: {}", largest, reason);
  }
  const auto sizes = body_sizes(record);
  const auto largest = std::max_element(sizes.begin(), sizes.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
  return fmt::format("'profile.{}' cannot be stored: {}", largest->first, reason);
}

// Gives the dotted path to the first member that differs, for example
// "sections.overview.ai_summary". Lists are compared whole, so a changed trait is reported as its
// section's `trait_blocks`.
std::string first_difference(const json& written, const json& read) {
  for (const auto& [key, value] : written.items()) {
    if (read.contains(key) && read[key] == value) continue;
    if (value.is_object() && read.contains(key) && read[key].is_object()) {
      std::string inner = first_difference(value, read[key]);
      // An empty inner result means the written members all match and the read object merely has
      // additional ones, so the outer key is named instead.
      if (!inner.empty()) return key + "." + inner;
    }
    return key;
  }
  return "";
}

}  // namespace

std::string write_checked_profile_file(const ProfileRecord& record) {
  std::string text = write_profile_file(record);
  ProfileRecord back;
  try {
    // Tested before reading so that the message can give the real size: 5,242,880 bytes are
    // reported as 5.0 MB against a limit of 4.
    if (text.size() > kMaxProfileFileBytes)
      throw ProfileFormatError(fmt::format("the profile file would be {:.1f} MB, over the {} MB a "
                                           "profile file may hold",
                                           text.size() / 1048576.0, kMaxProfileFileBytes >> 20));
    // The file text does not hold the filename, so it is passed in from the record; otherwise the
    // comparison below would see a difference.
    back = read_profile_file(text, require_type(record.type), record.filename);
  } catch (const ProfileFormatError& error) {
    throw core::unprocessable(fmt::format("{}. Nothing was saved.", culprit(record, error.what())));
  }
  // The reader adds absent template sections and replaces repeated ids, so a record should have
  // both settled before it comes here.
  if (back != record) {
    const json written = to_json(record);
    throw core::unprocessable(
        fmt::format("'profile.{}' would not read back as written. Nothing was saved.",
                    first_difference(written, to_json(back))));
  }
  return text;
}

std::string write_profile_file(const ProfileRecord& record) {
  const ProfileType& type = require_type(record.type);
  std::vector<std::pair<std::string, json>> members = front_members(record);
  json ids = json::object();
  for (const auto& [key, section] : record.sections) {
    // Sections without traits get no entry, which `assign_ids` reads the same way as an empty
    // list.
    if (section.trait_blocks.empty()) continue;
    json list = json::array();
    for (const auto& block : section.trait_blocks) list.push_back(block.id);
    ids[key] = std::move(list);
  }
  if (!ids.empty()) members.emplace_back("trait_ids", std::move(ids));

  const Grammar grammar = file_grammar(type);
  std::string out = "---\n" + write_front_matter(members) + "\n---\n\n";
  out += write_sections(record, type, grammar);
  // The heading is written even when the summary is empty, so the file keeps its shape and shows
  // where the text belongs.
  out += kFullSummaryHeading;
  out += '\n';
  if (!record.full_ai_summary.empty()) out += write_segment(record.full_ai_summary, grammar);
  return out;
}

ProfileRecord read_profile_file(std::string_view raw, const ProfileType& type,
                                std::string filename) {
  // Checked on the raw bytes, before the text is copied or parsed.
  if (raw.size() > kMaxProfileFileBytes)
    throw ProfileFormatError("it is larger than 4 MB, far too large for a profile");
  const std::string text = plain_line_feeds(raw);
  const FrontMatterSplit split = split_front_matter(text);
  const json front = read_front_matter(split.yaml, kTextKeys);

  ProfileRecord record;
  record.filename = std::move(filename);
  // The type comes from the caller and decides how the body is parsed; the file's own "type"
  // member is not consulted here. `declared_type` reads that one.
  record.type = std::string(type.key);
  record.name = text_member(front, "name", "");
  // The name is the one member without a default: missing or blank, it makes the file unreadable
  // as a profile.
  if (core::trim_view(record.name).empty())
    throw ProfileFormatError("its front matter gives no name (a line such as name: \"Kael\")");
  record.role = text_member(front, "role", "");
  record.status = text_member(front, "status", "active");
  record.tags = tags_member(front);
  for (const auto& [key, value] : front.items())
    if (!is_record_member(key) && key != "trait_ids") record.extra[key] = value;

  ParsedSections parsed = parse_sections(split.body, file_grammar(type));
  record.sections = std::move(parsed.sections);
  record.full_ai_summary = std::move(parsed.full_summary);
  // Has to follow the assignment of the sections, since it adds to the first one and would
  // otherwise be overwritten.
  keep_preamble(record, type, std::move(parsed.preamble));
  assign_ids(record, front);
  add_missing_sections(record);
  return record;
}

// Reads the front matter without parsing the sections, so a caller can learn the type that
// `read_profile_file` needs as an argument.
std::string declared_type(std::string_view raw) {
  const std::string text = plain_line_feeds(raw);
  const json front = read_front_matter(split_front_matter(text).yaml, kTextKeys);
  return text_member(front, "type", "");
}

}  // namespace tessaly::profiles
