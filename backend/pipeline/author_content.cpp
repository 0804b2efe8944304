/*
 * Splits text supplied by the author into the parts of a bible, voice material or an outline. A
 * bible may be a JSON object or Markdown sections, and both forms fill the same struct and meet
 * the same outline check. Voice material and notes are read as Markdown sections only. Apart from
 * the bible's chapter list, missing parts become empty text, a fallback or nullopt, not an error.
 */
#include "pipeline/author_content.hpp"

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/text.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/reply_fields.hpp"

namespace tessaly::pipeline {
using core::trimmed;

std::optional<nlohmann::json> json_object_in(std::string_view text) {
  std::string_view t = core::trim_view(text);
  // The first character is a cheap test that sends ordinary Markdown and JSON arrays away without
  // parsing.
  if (!t.starts_with('{')) return std::nullopt;
  auto value = core::parse_json(t);
  // Text that starts with a brace but does not parse is not an error here, so bible_from_author
  // goes on to read it as Markdown.
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

BibleParts bible_from_author(std::string_view text) {
  BibleParts parts;
  if (auto object = json_object_in(text)) {
    parts.concept_text = reply_text(*object, {"concept"});
    parts.outline = outline_from_json(reply_list(*object, {"chapters"}));
    parts.format_rules = reply_text(*object, {"format_rules"});
  } else {
    const auto sections = split_sections(text);
    parts.concept_text = section_named(sections, {"concept", "premise"}).value_or("");
    parts.format_rules = section_named(sections, {"format"}).value_or("");
    if (auto outline = section_named(sections, {"outline", "chapters"}))
      parts.outline = outline_from_markdown(*outline);
    // Without a concept section, an opening section that has no heading serves as the concept, so
    // an author can start with plain prose and add only an outline.
    if (parts.concept_text.empty() && !sections.empty() && sections.front().heading.empty())
      parts.concept_text = sections.front().body;
  }
  // Placed after both branches, so a JSON object with no usable chapters is refused in the same
  // way as Markdown without an outline.
  if (parts.outline.empty()) {
    throw core::bad_request(
        "Your bible needs a chapter list: an \"## Outline\" section with one \"### Chapter "
        "title\" heading or one numbered line (\"1. Title — summary\") per chapter.");
  }
  return parts;
}

VoiceParts voice_from_author(std::string_view text) {
  const auto sections = split_sections(text);
  VoiceParts parts;
  parts.candidates = section_named(sections, {"candidate"}).value_or("");
  parts.review = section_named(sections, {"review"}).value_or("");
  parts.spec = section_named(sections, {"voice spec", "spec", "locked voice"}).value_or("");
  // The fallback takes the entire text, including other sections. Notes with only a review section
  // fill `review` and also appear whole in `spec`.
  if (parts.spec.empty()) parts.spec = trimmed(text);
  return parts;
}

std::optional<Outline> outline_in_notes(std::string_view text) {
  auto section = section_named(split_sections(text), {"outline", "locked outline", "chapters"});
  if (!section) return std::nullopt;
  Outline outline = outline_from_markdown(*section);
  // A section that yields no chapters is treated like an absent one, so a caller never receives an
  // empty outline.
  if (outline.empty()) return std::nullopt;
  return outline;
}

void check_author_content(std::string_view phase, std::string_view text) {
  // The parse is run only for its exception and the result is dropped, so this check accepts the
  // same bibles as the real reading. Text for other phases passes unchecked.
  if (phase == "bible") bible_from_author(text);
}

}  // namespace tessaly::pipeline
