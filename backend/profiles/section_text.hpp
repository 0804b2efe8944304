#pragma once
// The Markdown of profile sections, shared by profile files and the chapter and scene summary
// files: "## " headings, prose, trait lines ("- Trait [core]: description", further lines
// indented by two blanks), a "### AI Summary" block per section, and "# Full AI Summary".
//
// Prose is stored as written. A prose line that would read as one of these markers gets one
// backslash in front ("\## Not a heading"), which Markdown renders as the line itself; a line
// that already starts with backslashes before such a marker gets one more. So every text comes
// back exactly as it went in.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "profiles/profile_record.hpp"

namespace tessaly::profiles {

/// Which marker lines a stretch of text is read with.
struct Grammar {
  const ProfileType* type = nullptr;
  /// Any "## " line starts a section; otherwise only the type's template headings do.
  bool any_heading = true;
  bool ai_summary = true;
  bool full_summary = true;
  bool traits = true;
};

enum class Marker { none, heading, ai_summary, full_summary, trait };

Marker classify(std::string_view line, const Grammar& grammar);

std::string escape_text(std::string_view text, const Grammar& grammar);
std::string unescape_text(std::string_view text, const Grammar& grammar);

/// One trait block as its lines ("- Trait [level]: first line", then the rest indented).
std::string write_trait(const TraitBlock& block);

struct TraitHead {
  std::string trait;
  std::string importance;
  std::string first_line;
};

/// Reads a trait line; nullopt when the line is not one.
std::optional<TraitHead> parse_trait_line(std::string_view line);

/// One section under its heading: prose, trait lines, then the AI summary block when not empty.
std::string write_section(std::string_view heading, const ProfileSection& section,
                          const Grammar& grammar);

/// Every section of `record`: the type's, in its order and empty ones too, then any other.
std::string write_sections(const ProfileRecord& record, const ProfileType& type,
                           const Grammar& grammar);

/// The text of one section or block as it sits between two marker lines.
std::string write_segment(std::string_view text, const Grammar& grammar);

struct ParsedSections {
  /// Text before the first marker.
  std::string preamble;
  std::map<std::string, ProfileSection> sections;
  /// Sections in the order met, for callers that care (duplicates appear once).
  std::vector<std::string> order;
  std::string full_summary;
};

/// Offset of the first line of `text` that is a marker under `grammar`, or npos.
size_t first_marker(std::string_view text, const Grammar& grammar);

/// Reads marker-structured text. Headings that match the type's template (any letter case, or
/// the section key) map to its key; others keep their heading text as key. A heading met twice
/// adds to the section instead of replacing it.
ParsedSections parse_sections(std::string_view text, const Grammar& grammar);

}  // namespace tessaly::profiles
