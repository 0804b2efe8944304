/*
 * Assembles the text sent to a model and reads conversations and context chips from request JSON.
 * Templates are found by name among the embedded texts, and fill puts values into their
 * placeholders. system_prompt joins role, instructions, content rules and story data, while
 * parse_context_chips hands its result to render_context_chips by way of the caller. Bad request
 * data raises errors meant for the client; a placeholder without a value raises logic_error, as a
 * mistake in the program.
 */
#include "ai/prompt.hpp"

#include <stdexcept>

#include <fmt/core.h>

#include "ai/hidden_traits.hpp"
#include "ai/prompt_texts.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/text.hpp"

namespace tessaly::ai {
namespace {

using core::trimmed;

// An unknown type is shown as it stands. The result then points into the argument, so it must be
// used while that string lives.
std::string_view chip_label(const std::string& type) {
  static const std::map<std::string, std::string_view> labels = {
      {"character", "Character"},
      {"relationship", "Relationship"},
      {"location", "Location"},
      {"lore", "Lore"},
      {"chapter_summary", "Chapter Summary"},
      {"scene_summary", "Scene Summary"},
      {"note", "Note"},
      {"series_character", "Series Character"},
      {"series_relationship", "Series Relationship"},
      {"series_location", "Series Location"},
      {"series_lore", "Series Lore"},
  };
  auto it = labels.find(type);
  return it == labels.end() ? std::string_view(type) : it->second;
}

}  // namespace

std::string_view prompt_template(std::string_view name) {
  return find_template(embedded::kTexts, name);
}

// Makes one pass and does not scan inserted values again, so braces inside a manuscript stay plain
// text. In "Read {{what}}." the marks are found at 5 and 11, the key is the four characters from
// 7, and copying resumes at 13.
std::string fill(std::string_view text, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find("}}", open + 2);
    // An opening mark that is never closed is copied as ordinary text with the rest.
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    std::string key(text.substr(open + 2, close - open - 2));
    // The key must match exactly, spaces included. Values that no placeholder uses are ignored.
    auto it = values.find(key);
    if (it == values.end())
      throw std::logic_error(fmt::format("no value for the placeholder '{}'", key));
    out += it->second;
    pos = close + 2;
  }
  out.append(text.substr(pos));
  return out;
}

std::string system_prompt(std::string_view feature_instructions, const std::string& content_mode,
                          const StoryContext& story) {
  return system_prompt(prompt_template("common/assistant_role"), feature_instructions, content_mode,
                       story);
}

std::string system_prompt(std::string_view role, std::string_view feature_instructions,
                          const std::string& content_mode, const StoryContext& story) {
  // An unknown mode falls back to general, so the template name built from it below is one of
  // three.
  std::string mode =
      content_mode == "mature" || content_mode == "explicit" ? content_mode : "general";
  // Each block is trimmed before joining, so exactly one blank line separates them whatever
  // whitespace the templates end with.
  std::string out = trimmed(role);
  out += "\n\n" + trimmed(feature_instructions);
  out += "\n\n" + trimmed(prompt_template("common/content_" + mode));
  std::string lines;
  // Blank fields leave no line, and when all are blank the story section is dropped with its
  // heading.
  auto add = [&](std::string_view label, const std::string& value) {
    if (!trimmed(value).empty()) lines += fmt::format("- {}: {}\n", label, trimmed(value));
  };
  add("Title", story.title);
  add("Form", story.story_type);
  add("Genre", story.genre);
  add("Tone", story.tone);
  add("Premise", story.description);
  if (!lines.empty()) out += "\n\nStory context:\n" + lines;
  while (out.ends_with('\n')) out.pop_back();
  return out;
}

std::vector<ChatMessage> parse_conversation(const json& body) {
  std::vector<ChatMessage> messages;
  const auto entries = core::require_object_list(body, "messages");
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string where = fmt::format("messages[{}]", i);
    std::string role = core::require_string(entries[i], "role", where);
    // A system entry in the request body is refused like any other role.
    if (role != "user" && role != "assistant")
      throw core::unprocessable(
          fmt::format("'{}' must be user or assistant.", core::field_name(where, "role")));
    messages.push_back({std::move(role), core::require_string(entries[i], "content", where)});
  }
  // The emptiness test comes first because back() on an empty vector is undefined. Only the last
  // message must be a user's and not blank; earlier ones need not alternate.
  if (messages.empty() || messages.back().role != "user" ||
      core::trim_view(messages.back().content).empty())
    throw core::bad_request("Type a question first.");
  return messages;
}

std::vector<ContextChip> parse_context_chips(const json& body) {
  std::vector<ContextChip> chips;
  const auto items = core::optional_object_list(body, "context_chips");
  // Chips are optional, so an absent list gives none instead of an error.
  if (!items) return chips;
  for (size_t i = 0; i < items->size(); ++i) {
    // Names the entry by its index counted from 0, so that an error can point at the chip
    // concerned.
    const std::string where = fmt::format("context_chips[{}]", i);
    const json& item = (*items)[i];
    chips.push_back({core::require_string(item, "type", where),
                     core::require_string(item, "name", where),
                     core::require_string(item, "content", where)});
  }
  return chips;
}

std::string render_context_chips(const std::vector<ContextChip>& chips) {
  // Without chips even the introduction is left out, and callers get an empty string.
  if (chips.empty()) return {};
  std::string out = trimmed(prompt_template("common/context_chips")) + "\n";
  for (const auto& chip : chips) {
    const std::string label = fmt::format("{}: {}", chip_label(chip.type), chip.name);
    // Every chip but a note carries profile material (summaries are profiles too).
    const std::string content =
        chip.type == "note" ? chip.content : strip_hidden_traits(chip.content);
    // The label stands in both the opening and the closing line, so the model can tell where one
    // chip ends and the next begins.
    out += fmt::format("\n--- {} ---\n{}\n--- end of {} ---\n", label, trimmed(content), label);
  }
  return out;
}

}  // namespace tessaly::ai
