/*
 * Runs the profile editor's AI tools: summaries, the importance audit, trimming a trait and
 * previewing its use. Each call checks its input, filters hidden material out of the profile text
 * it was given, and builds a ToolJob from the system prompt before asking the model. Input is
 * checked once more after filtering, since a text can consist of hidden material alone. Bad input
 * is reported as a bad request, and token usage is read from the job after the answer.
 */
#include "profiles/profile_ai.hpp"

#include <fmt/core.h>

#include "ai/hidden_traits.hpp"
#include "ai/prompt.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "profiles/relationship_fold.hpp"
#include "profiles/tool_job.hpp"

namespace tessaly::profiles {
namespace {

using core::trimmed;
using nlohmann::json;

std::string prompt_text(std::string_view name) { return trimmed(profile_prompt(name)); }

/// Profile material as a provider may see it: hidden traits taken out by the one filter.
std::string visible(std::string_view text) { return ai::strip_hidden_traits(text); }

bool blank(std::string_view text) { return core::trim_view(text).empty(); }

// Trims the author's spelling and gives back the level's standard form, so callers can compare it
// with names like "hidden". An unknown level throws, which ends the request before anything is
// sent.
std::string_view level_of(std::string_view importance) {
  auto level = importance_level(core::trim_view(importance));
  if (!level)
    throw core::bad_request(fmt::format(
        "'{}' is not an importance level. Use core, present, background, contextual or hidden.",
        importance));
  return *level;
}

std::string type_name(const ToolRequest& request) { return std::string(request.type->singular); }

std::string empty_reply_error(const ToolJob& job) {
  return fmt::format(
      "The model '{}' answered with nothing usable. Try again, or choose another model.",
      job.target().model.model_id);
}

/// A trait's texts as a provider may see them; 400 when nothing would be left to send.
TraitRequest visible_trait(const TraitRequest& trait) {
  // Checked before filtering, so that a trait left unfilled gets a different message from one that
  // the filter empties below.
  if (blank(trait.trait) || blank(trait.description))
    throw core::bad_request("Give the trait a name and a description first.");
  TraitRequest out{visible(trait.section_heading), visible(trait.trait), visible(trait.description),
                   std::string(level_of(trait.importance))};
  if (blank(out.trait) || blank(out.description))
    throw core::bad_request(
        "This trait holds only material marked hidden, which never goes to the AI.");
  return out;
}

// Counts the starts of words, so runs of blanks add nothing: "a  b\n" gives 2. Only ASCII blanks
// separate words; bytes of accented letters count as part of one.
long long words_in(std::string_view text) {
  long long count = 0;
  bool in_word = false;
  for (char c : text) {
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (!space && !in_word) ++count;
    in_word = !space;
  }
  return count;
}

// Words to trim towards, fewer for less important traits. The final 40 serves "contextual";
// trim_trait has turned "hidden" away before this is asked.
int trim_target(std::string_view level) {
  if (level == "core") return 120;
  if (level == "present") return 100;
  if (level == "background") return 60;
  return 40;
}

std::string relationships_block(const std::string& name,
                                const std::vector<FoldedRelationship>& found) {
  // No relationships means no block at all, so the summary prompt does not show an empty heading.
  if (found.empty()) return "";
  std::string profiles;
  for (const auto& relationship : found)
    profiles += fmt::format("<<<RELATIONSHIP {}\n{}\nRELATIONSHIP>>>\n\n", relationship.name,
                            trimmed(relationship.text));
  return ai::fill(profile_prompt("full_summary/relationships"),
                  {{"profile_name", name}, {"relationship_profiles", trimmed(profiles)}});
}

}  // namespace

ToolReply generate_section_summary(ai::AiService& ai, const ToolRequest& request,
                                   const std::string& section_heading,
                                   const std::string& section_content) {
  if (blank(section_content))
    throw core::bad_request("Section is empty -- add some content before generating a summary.");
  // The second check looks at what the filter left, so a section that is entirely hidden is
  // refused without a model call.
  const std::string content = visible(section_content);
  if (blank(content))
    throw core::bad_request(
        "Everything in this section is marked hidden, and hidden material never goes to the AI. "
        "Write this summary by hand.");
  ToolJob job(ai, request, prompt_text("section_summary/system"));
  std::string summary = job.ask(ai::fill(profile_prompt("section_summary/user"),
                                         {{"profile_name", visible(request.profile_name)},
                                          {"type_name", type_name(request)},
                                          {"section_heading", visible(section_heading)},
                                          {"section_content", content}}));
  // An empty answer is reported as a failure of the model's side, so it cannot be saved over an
  // existing summary.
  if (summary.empty()) throw core::bad_gateway(empty_reply_error(job));
  return {std::move(summary), job.usage()};
}

FullSummaryReply generate_full_summary(ai::AiService& ai, const ToolRequest& request,
                                       const std::string& profile_content) {
  if (blank(profile_content))
    throw core::bad_request(
        "The profile is empty -- fill in some sections before generating a summary.");
  const std::string name = visible(request.profile_name);
  std::vector<FoldedRelationship> folded;
  // Relationships are looked up for characters only, and need a project to search. The filtered
  // name is used, and a blank one is skipped because it names nobody to look for.
  if (request.type->key == "character" && request.project_root && !blank(name))
    folded = relationships_mentioning(*request.project_root, name);

  // The guidance text is found by the type's key, so a new profile type needs a prompt of that
  // name.
  const std::string instructions = ai::fill(
      profile_prompt("full_summary/system"),
      {{"type_name", type_name(request)},
       {"type_guidance", prompt_text(fmt::format("full_summary/types/{}", request.type->key))},
       {"levels", prompt_text("levels/overview")}});
  ToolJob job(ai, request, instructions);
  std::string summary = job.ask(ai::fill(profile_prompt("full_summary/user"),
                                         {{"type_name", type_name(request)},
                                          {"profile_name", name},
                                          {"profile_content", trimmed(visible(profile_content))},
                                          {"relationships", relationships_block(name, folded)}}));
  if (summary.empty()) throw core::bad_gateway(empty_reply_error(job));
  FullSummaryReply reply{std::move(summary), {}, job.usage()};
  // Tells the caller which relationship profiles went into the prompt, in the order they were
  // found.
  for (const auto& relationship : folded)
    reply.relationship_sources_used.push_back(relationship.name);
  return reply;
}

AuditReply audit_importance(ai::AiService& ai, const ToolRequest& request,
                            const std::vector<AuditTrait>& traits) {
  json list = json::array();
  // Levels are checked and put in standard form before filtering, so one unknown level fails the
  // whole audit, even if the trait would not be sent.
  for (const auto& trait : traits)
    list.push_back({{"trait", trait.trait},
                    {"description", trait.description},
                    {"importance", level_of(trait.importance)},
                    {"section_heading", trait.section_heading}});
  ai::strip_hidden_traits(list);  // hidden blocks never leave the machine, not even for review
  AuditReply reply;
  // With no traits left there is nothing to ask, so the reply comes back empty without a model
  // call.
  if (list.empty()) return reply;

  std::string lines;
  // Numbered after hidden traits are gone, so number n in the prompt is list[n - 1] when the
  // answer is matched below.
  for (size_t i = 0; i < list.size(); ++i) {
    std::string description = list[i]["description"];
    // Further lines of a description are indented under their number. The search resumes 4
    // characters on, past the line feed and three blanks just put in; otherwise it would find the
    // same line feed forever.
    for (size_t at = description.find('\n'); at != std::string::npos;
         at = description.find('\n', at + 4))
      description.replace(at, 1, "\n   ");
    lines += fmt::format(
        "{}. {} -- {} [{}]\n   {}\n", i + 1, list[i]["section_heading"].get<std::string>(),
        list[i]["trait"].get<std::string>(), list[i]["importance"].get<std::string>(), description);
  }
  ToolJob job(
      ai, request,
      ai::fill(profile_prompt("audit/system"), {{"levels", prompt_text("levels/overview")}}));
  const json answer = job.ask_json(
      ai::fill(profile_prompt("audit/user"),
               {{"profile_name", visible(request.profile_name)}, {"traits", trimmed(lines)}}));
  // Taken before the answer is examined, so the usage is reported even when no flags can be read
  // from it.
  reply.usage = job.usage();

  // Accepts a bare list or an object with a "flags" list. Anything else gives a reply without
  // flags, not an error.
  const json* flags = answer.is_array() ? &answer : nullptr;
  if (answer.is_object() && answer.contains("flags") && answer["flags"].is_array())
    flags = &answer["flags"];
  if (!flags) return reply;
  for (const auto& flag : *flags) {
    if (!flag.is_object()) continue;
    const json* chosen = nullptr;
    // A whole-number index decides alone: with 5 traits, 0 or 6 drops the flag even if it also
    // names a trait. The name is tried when the index is missing or not an integer, and of several
    // traits with that name the last is taken.
    if (flag.contains("index") && flag["index"].is_number_integer()) {
      const long long index = flag["index"].get<long long>();
      if (index >= 1 && index <= static_cast<long long>(list.size())) chosen = &list[index - 1];
    } else if (flag.contains("trait") && flag["trait"].is_string()) {
      for (const auto& item : list)
        if (item["trait"] == flag["trait"]) chosen = &item;
    }
    if (!chosen) continue;
    // Stays empty when the suggestion is missing or not a known level. Such a flag is still
    // reported, since an empty string never equals the current level.
    std::string suggested;
    if (flag.contains("suggested_importance") && flag["suggested_importance"].is_string())
      if (auto level = importance_level(trimmed(flag["suggested_importance"].get<std::string>())))
        suggested = std::string(*level);
    const std::string current = (*chosen)["importance"];
    if (suggested == current) continue;  // not a mismatch after all
    std::string reason;
    if (flag.contains("reason") && flag["reason"].is_string())
      reason = trimmed(flag["reason"].get<std::string>());
    reply.flags.push_back({(*chosen)["trait"], current, suggested, reason});
  }
  return reply;
}

ToolReply trim_trait(ai::AiService& ai, const ToolRequest& request, const TraitRequest& trait,
                     long long word_count) {
  // Checked first, so a hidden trait is turned away before its text is even prepared for sending.
  if (level_of(trait.importance) == "hidden")
    throw core::bad_request(
        "Hidden traits stay on your machine, so they are never sent to the AI to be trimmed.");
  const TraitRequest shown = visible_trait(trait);
  // A negative count means the caller has none. The words are then counted in the filtered text,
  // so the number matches what the model sees.
  if (word_count < 0) word_count = words_in(shown.description);
  ToolJob job(ai, request,
              ai::fill(profile_prompt("trim/system"),
                       {{"target_words", std::to_string(trim_target(shown.importance))}}));
  std::string trimmed_text = job.ask(
      ai::fill(profile_prompt("trim/user"), {{"profile_name", visible(request.profile_name)},
                                             {"type_name", type_name(request)},
                                             {"section_heading", shown.section_heading},
                                             {"trait", shown.trait},
                                             {"importance", shown.importance},
                                             {"word_count", std::to_string(word_count)},
                                             {"description", shown.description}}));
  return {std::move(trimmed_text), job.usage()};
}

ToolReply usage_preview(ai::AiService& ai, const ToolRequest& request, const TraitRequest& trait) {
  // For a hidden trait the answer is a fixed text and no model is asked, so the usage stays empty.
  if (level_of(trait.importance) == "hidden") return {prompt_text("usage_preview/hidden"), {}};
  const TraitRequest shown = visible_trait(trait);
  // The level's own description is looked up by name, "levels/core" for a core trait. This relies
  // on the standard form that visible_trait stores.
  ToolJob job(ai, request,
              ai::fill(profile_prompt("usage_preview/system"),
                       {{"level", prompt_text(fmt::format("levels/{}", shown.importance))}}));
  std::string preview = job.ask(ai::fill(profile_prompt("usage_preview/user"),
                                         {{"profile_name", visible(request.profile_name)},
                                          {"type_name", type_name(request)},
                                          {"section_heading", shown.section_heading},
                                          {"trait", shown.trait},
                                          {"importance", shown.importance},
                                          {"description", shown.description}}));
  if (preview.empty()) throw core::bad_gateway(empty_reply_error(job));
  return {std::move(preview), job.usage()};
}

}  // namespace tessaly::profiles
