/*
 * Renders a profile as plain text by collecting lines and joining them at the end. Sections follow
 * the order of the profile type's own list, not that of the record, and pass the include options
 * before they are added. A record of unknown type gets just its header and, if asked for, its
 * summary.
 */
#include "profiles/context_text.hpp"

#include <vector>

#include "core/text.hpp"

namespace tessaly::profiles {
namespace {

bool has_text(const std::string& text) { return !core::trim_view(text).empty(); }

}  // namespace

std::string trait_line(const TraitBlock& block) {
  // Further lines of the description are indented, as in the file, so they stay with the trait.
  std::string out = "- " + block.trait + " [" + block.importance + "]: ";
  // "a\nb" becomes "a\n  b".
  for (char c : block.description) {
    out += c;
    if (c == '\n') out += "  ";
  }
  return out;
}

std::string render_context_text(const ProfileRecord& record, const IncludeOptions& include) {
  std::vector<std::string> lines = {
      "Profile: " + record.name + " (" + record.type + ")",
      "Role: " + (record.role.empty() ? std::string("unspecified") : record.role), ""};
  if (include.summary && has_text(record.full_ai_summary)) {
    lines.push_back("## AI Summary");
    lines.push_back(core::trimmed(record.full_ai_summary));
    lines.push_back("");
  }
  if (const ProfileType* type = find_type(record.type)) {
    for (const auto& section : type->sections) {
      auto it = record.sections.find(std::string(section.key));
      if (it == record.sections.end()) continue;
      const bool wanted = section.has_trait_blocks    ? include.traits
                          : section.key == "overview" ? include.overview
                                                      : include.details;
      if (!wanted) continue;
      const ProfileSection& body = it->second;
      // A section meant for traits is judged by its blocks alone; one without any leaves no bare
      // heading behind.
      if (section.has_trait_blocks && !body.trait_blocks.empty()) {
        lines.push_back("## " + std::string(section.heading));
        for (const auto& block : body.trait_blocks) lines.push_back(trait_line(block));
        lines.push_back("");
      } else if (!section.has_trait_blocks && has_text(body.content)) {
        lines.push_back("## " + std::string(section.heading));
        lines.push_back(body.content);
        lines.push_back("");
      }
    }
  }
  // Line feeds go between lines, and the last line is an empty one, so the text ends with exactly
  // one line feed after its last block.
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

}  // namespace tessaly::profiles
