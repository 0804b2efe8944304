/*
 * Answers one turn of the chat by building a system prompt from the mode and the profile, sending
 * it with the messages through a `ToolJob`, and shaping what comes back. In three modes the answer
 * is plain text with its outer fence removed. In `extract_traits` the answer is searched for JSON,
 * which is read into traits, and the visible reply is then composed from those traits so that text
 * and list agree. The mode has to be checked before the prompt is built, because its name is part
 * of the prompt's path. Nothing is kept between calls, so the request carries the conversation
 * with it.
 */
#include "profiles/profile_chat.hpp"

#include <array>

#include <fmt/core.h>

#include "ai/hidden_traits.hpp"
#include "ai/prompt.hpp"
#include "ai/structured_reply.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "profiles/profile_types.hpp"
#include "profiles/tool_job.hpp"

namespace tessaly::profiles {
namespace {

using core::trimmed;
using nlohmann::json;

// Each name is also the last part of a prompt path under `chat/modes/`, so a new mode needs a
// prompt of the same name as well as a place in the message of `check_behavior_mode`.
constexpr std::array<std::string_view, 4> kModes = {"chat", "refine", "extract_traits",
                                                    "check_consistency"};

const ProfileType& character_type() { return require_type("character"); }

// Skips blank items and trims the rest, so "Looks", " " and "Voice " give "Looks, Voice". With
// nothing left it returns "(none given)", which keeps an empty gap out of the prompt.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    if (core::trim_view(item).empty()) continue;
    if (!out.empty()) out += ", ";
    out += trimmed(item);
  }
  return out.empty() ? "(none given)" : out;
}

// Offers the model just the sections that hold trait blocks, the same condition
// `read_extracted_traits` applies when it accepts an answer.
std::string trait_section_headings() {
  std::vector<std::string> headings;
  for (const auto& section : character_type().sections)
    if (section.has_trait_blocks) headings.emplace_back(section.heading);
  return joined(headings);
}

std::string instructions(const ProfileChatRequest& request) {
  // The mode's text is filled first because it goes into the system prompt as one of its values.
  // The section headings are handed over for `extract_traits` alone.
  const std::string mode_text = ai::fill(
      profile_prompt("chat/modes/" + request.behavior_mode),
      request.behavior_mode == "extract_traits"
          ? std::map<std::string, std::string>{{"trait_sections", trait_section_headings()}}
          : std::map<std::string, std::string>{});
  return ai::fill(profile_prompt("chat/system"),
                  {{"profile_type", std::string(request.tool.type->singular)},
                   {"profile_name", request.tool.profile_name},
                   {"levels", trimmed(profile_prompt("levels/overview"))},
                   {"section_labels", joined(request.section_labels)},
                   {"mode_instructions", trimmed(mode_text)},
                   {"profile_content", trimmed(ai::strip_hidden_traits(request.profile_content))}});
}

// Gives "" for a missing member, a value that is not text, or an object that is no object, so a
// badly shaped model answer loses a field instead of throwing. `contains` has to come before the
// lookup, since indexing a const object by an absent key is undefined.
std::string text_member(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return {};
  return trimmed(object[key].get<std::string>());
}

}  // namespace

void check_behavior_mode(std::string_view mode) {
  for (auto known : kModes)
    if (known == mode) return;
  throw core::bad_request(fmt::format(
      "'{}' is not a chat mode. Use chat, refine, extract_traits or check_consistency.", mode));
}

std::vector<ExtractedTrait> read_extracted_traits(const json& answer) {
  std::vector<ExtractedTrait> out;
  // Takes either an object with a "traits" member or a bare list; other shapes give no traits.
  const json* list = answer.is_object() && answer.contains("traits") ? &answer["traits"]
                     : answer.is_array()                             ? &answer
                                                                     : nullptr;
  if (!list || !list->is_array()) return out;
  for (const auto& item : *list) {
    const std::string trait = text_member(item, "trait");
    const SectionTemplate* section =
        section_for_heading(character_type(), text_member(item, "section"));
    if (trait.empty() || !section || !section->has_trait_blocks) continue;
    auto level = importance_level(text_member(item, "importance"));
    // Key and heading are copied from the template, not from the model's wording, so
    // `extraction_text` can match traits to sections by comparing keys.
    out.push_back({std::string(section->key), std::string(section->heading), trait,
                   text_member(item, "description"), std::string(level.value_or("background"))});
  }
  return out;
}

std::string extraction_text(const json& answer, const std::vector<ExtractedTrait>& traits) {
  std::string out;
  const std::string character = text_member(answer, "character");
  if (!traits.empty())
    out += character.empty() ? "Traits found in the passage:\n"
                             : fmt::format("Traits of {} found in the passage:\n", character);
  // Walks the template, so headings follow its order whatever order the model used, and a section
  // without traits gets no heading. A trait line looks like "- **Height** [core]: Tall".
  for (const auto& section : character_type().sections) {
    std::string lines;
    for (const auto& trait : traits)
      if (trait.section_key == section.key)
        lines +=
            fmt::format("- **{}** [{}]: {}\n", trait.trait, trait.importance, trait.description);
    if (!lines.empty()) out += fmt::format("\n### {}\n{}", section.heading, lines);
  }
  const std::string note = text_member(answer, "note");
  // The extra line feed separates the note from the traits above it and is left out when the note
  // stands alone. A note by itself also keeps the "No traits found" text away.
  if (!note.empty()) out += (out.empty() ? "" : "\n") + note + "\n";
  if (out.empty()) out = "No traits found. Paste a passage and name the character it shows.\n";
  return out;
}

json to_json(const ExtractedTrait& trait) {
  return {{"section_key", trait.section_key},
          {"section_heading", trait.section_heading},
          {"trait", trait.trait},
          {"description", trait.description},
          {"importance", trait.importance}};
}

ProfileChatReply profile_chat(ai::AiService& ai, const ProfileChatRequest& request) {
  // Throws for an unknown mode before a prompt is looked up or a provider is asked.
  check_behavior_mode(request.behavior_mode);
  ToolJob job(ai, request.tool, instructions(request));
  ProfileChatReply out;
  if (request.behavior_mode == "extract_traits") {
    // Weaker and local models often answer in prose that still serves the author: it is shown
    // as the reply, with no traits to add, rather than failing for want of JSON.
    const std::string text = job.converse(request.messages);
    // Needs an object, not just valid JSON, because `extraction_text` also looks for "character"
    // and "note" beside the traits.
    if (auto answer = ai::extract_json(text); answer && answer->is_object()) {
      out.traits = read_extracted_traits(*answer);
      out.reply = extraction_text(*answer, out.traits);
    } else {
      out.reply = trimmed(ai::strip_outer_fence(text));
    }
  } else {
    out.reply = trimmed(ai::strip_outer_fence(job.converse(request.messages)));
  }
  out.model_used = job.target().model.model_id;
  out.usage = job.usage();
  return out;
}

}  // namespace tessaly::profiles
