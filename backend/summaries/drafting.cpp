/*
 * Has a language model summarise a chapter or a scene. Both entry points refuse blank text, start
 * a Job that carries the model, system text and usage through the requests, and split the text by
 * the reading budget. A single part is sent as it is; several are first turned into notes, which a
 * final request merges. The chapter summary is plain text and is stored straight away, whereas the
 * scene summary is requested as JSON and only returned as a draft.
 */
#include "summaries/drafting.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "ai/long_text.hpp"
#include "ai/prompt.hpp"
#include "ai/structured_reply.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "documents/chapters.hpp"
#include "projects/project_meta.hpp"
#include "summaries/prompt_texts.hpp"
#include "summaries/storage.hpp"

namespace tessaly::summaries {
namespace {

using ai::AiReply;
using ai::AiService;
using ai::AiTarget;
using ai::AiUsage;
using ai::fill;
using core::trimmed;
using nlohmann::json;

// Counted in bytes, since shortened() compares it with size(); the "shortened" mark comes on top.
constexpr size_t kNeighbourChars = 4'000;

std::string shortened(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  // text[cut] is the first byte left out. While it is a UTF-8 continuation byte the cut moves
  // back, so no character is split: with limit 4, "abcé" has the second byte of "é" at index 4,
  // the cut drops to 3 and "abc" remains.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + " … (shortened)";
}

/// Everything one summary job shares: the model, the system text, the usage so far.
struct Job {
  AiService& ai;
  AiTarget target;
  std::string system;
  std::string chapter_title;
  // A reference into the request, so the request has to outlive the job.
  const std::function<bool()>& cancelled;
  AiUsage usage;

  // Each request stands alone, with the system text and one user message. Whatever the model
  // should know from earlier parts must be in `user`.
  std::string ask(const std::string& user) {
    AiReply reply = ai.send(target, {{"system", system}, {"user", user}}, cancelled);
    usage.add(reply.usage);
    return trimmed(ai::strip_outer_fence(reply.content));
  }

  // The value can be any JSON type, so the caller has to test for an object before reading
  // members.
  json ask_json(const std::string& user) {
    ai::AiJsonReply reply =
        ai.send_for_json(target, {{"system", system}, {"user", user}}, cancelled);
    usage.add(reply.usage);
    return reply.value;
  }
};

// Sums up what surrounds the chapter, from summaries already stored. The result is empty when the
// file is not in the chapter list or neither neighbour has a summary, so the prompt gets no frame
// with nothing in it.
std::string neighbour_block(const fs::path& root, const std::string& filename) {
  const auto chapters = documents::list_chapters(root);
  auto it = std::find_if(chapters.begin(), chapters.end(),
                         [&](const documents::ChapterEntry& c) { return c.filename == filename; });
  if (it == chapters.end()) return "";
  auto summary_of = [&](const documents::ChapterEntry& chapter,
                        std::string_view which) -> std::string {
    auto summary = read_chapter_summary(root, chapter.filename);
    if (!summary || trimmed(*summary).empty()) return "";
    return fmt::format("\n{} chapter, \"{}\":\n{}\n", which, chapter.title,
                       shortened(trimmed(*summary), kNeighbourChars));
  };
  // The ends are tested before the iterator moves: the first chapter has no previous one, the last
  // no next, and a book of one chapter has neither.
  std::string previous = it == chapters.begin() ? "" : summary_of(*(it - 1), "Previous");
  std::string next = it + 1 == chapters.end() ? "" : summary_of(*(it + 1), "Next");
  if (previous.empty() && next.empty()) return "";
  return fill(summary_prompt("neighbours"), {{"previous", previous}, {"next", next}});
}

Job start_job(AiService& ai, const SummaryRequest& request, std::string_view system_template) {
  const projects::ProjectMeta meta = projects::read_meta(request.root);
  AiTarget target = ai.prepare(request.spend, request.model, meta.default_model, request.content_mode);
  std::string system =
      ai::system_prompt(summary_prompt(system_template), request.content_mode,
                        projects::story_context(meta));
  // Members are set by position, in the order Job declares them, so a field added or moved there
  // must be matched here. The chapter title starts empty, and callers set it before they fill a
  // prompt.
  return Job{ai, std::move(target), std::move(system), {}, request.cancelled, {}};
}

/// Notes on each part of a long text, condensed until they fit one request.
std::vector<ai::PartNotes> read_in_parts(Job& job, const std::vector<std::string_view>& parts,
                                         std::string_view part_template,
                                         const std::string& neighbours, const std::string& what,
                                         size_t budget) {
  const std::string count = std::to_string(parts.size());
  // The first callback writes the message for a part and the second sends it. Sending goes through
  // job.ask(), so these requests count towards the job's usage.
  return ai::notes_in_parts(
      parts, budget, what,
      [&](size_t index, std::string_view part) {
        std::map<std::string, std::string> values = {{"chapter_title", job.chapter_title},
                                                     {"part", std::to_string(index)},
                                                     {"parts", count},
                                                     {"part_text", std::string(part)}};
        // Chapter and scene templates both come through here; the neighbours are supplied only to
        // a template with a slot for them.
        if (part_template.find("{{neighbours}}") != std::string_view::npos)
          values["neighbours"] = neighbours;
        return fill(part_template, values);
      },
      [&](const std::string& message) { return job.ask(message); });
}

}  // namespace

std::string_view summary_prompt(std::string_view name) {
  return ai::find_template(embedded::kTexts, name);
}

AiReply generate_chapter_summary(AiService& ai, const SummaryRequest& request) {
  const std::string text = documents::read_chapter(request.root, request.chapter_filename);
  // Tested before the job starts, so a blank chapter leads to no model request.
  if (trimmed(text).empty())
    throw core::bad_request("The chapter has no text yet, so there is nothing to summarise.");
  Job job = start_job(ai, request, "chapter_system");
  job.chapter_title = documents::chapter_title(text, request.chapter_filename);
  // Built once for the whole job; with several parts the same block is offered to the part prompts
  // and to the merge.
  const std::string neighbours = neighbour_block(request.root, request.chapter_filename);
  const size_t budget = ai.options().reading_part_chars;
  const auto parts = ai::split_for_reading(text, budget);

  std::string brief;
  if (parts.size() == 1) {
    brief = job.ask(fill(summary_prompt("chapter_user"), {{"chapter_title", job.chapter_title},
                                                          {"neighbours", neighbours},
                                                          {"chapter_text", text}}));
  } else {
    const auto notes = read_in_parts(job, parts, summary_prompt("chapter_part_user"), neighbours,
                                     fmt::format("the chapter \"{}\"", job.chapter_title), budget);
    // The merge works from the notes alone, without the chapter's own text, so a detail missing
    // from the notes cannot reach the summary.
    brief =
        job.ask(fill(summary_prompt("chapter_merge_user"), {{"chapter_title", job.chapter_title},
                                                            {"parts", std::to_string(parts.size())},
                                                            {"neighbours", neighbours},
                                                            {"notes", ai::joined_notes(notes)}}));
  }
  brief += "\n";
  // An exception from any request above skips this write, so a failed run leaves the stored
  // summary as it was.
  write_chapter_summary(request.root, request.chapter_filename, brief);
  return {std::move(brief), job.usage};
}

SceneSummaryDraft generate_scene_summary(AiService& ai, const SummaryRequest& request,
                                         std::string_view scene_text,
                                         const std::optional<std::string>& scene_title) {
  if (trimmed(scene_text).empty())
    throw core::bad_request("The scene has no text, so there is nothing to summarise.");
  // The chapter is read only for its title; the text to summarise is the caller's scene_text.
  const std::string chapter_text = documents::read_chapter(request.root, request.chapter_filename);
  Job job = start_job(ai, request, "scene_system");
  job.chapter_title = documents::chapter_title(chapter_text, request.chapter_filename);
  // A title of nothing but blanks counts as no title, both for the hint and for the fallback
  // below.
  const std::string hint_title = scene_title ? trimmed(*scene_title) : "";
  const std::string hint =
      hint_title.empty()
          ? ""
          : trimmed(fill(summary_prompt("scene_title_hint"), {{"scene_title", hint_title}}));
  // The blank belongs to the hint, so a template can place it right after a sentence and no stray
  // blank is left when there is no hint.
  const std::string title_hint = hint.empty() ? "" : " " + hint;
  const size_t budget = ai.options().reading_part_chars;
  const auto parts = ai::split_for_reading(scene_text, budget);

  json answer;
  if (parts.size() == 1) {
    answer =
        job.ask_json(fill(summary_prompt("scene_user"), {{"chapter_title", job.chapter_title},
                                                         {"title_hint", title_hint},
                                                         {"scene_text", std::string(scene_text)}}));
  } else {
    const auto notes =
        read_in_parts(job, parts, summary_prompt("scene_part_user"), "",
                      fmt::format("a scene of the chapter \"{}\"", job.chapter_title), budget);
    answer = job.ask_json(
        fill(summary_prompt("scene_merge_user"), {{"chapter_title", job.chapter_title},
                                                  {"parts", std::to_string(parts.size())},
                                                  {"title_hint", title_hint},
                                                  {"notes", ai::joined_notes(notes)}}));
  }
  // Takes the first key that holds a string: {"summary": 3, "content": "She leaves."} gives "She
  // leaves.". A reply that is not an object gives empty text, which the check on draft.content
  // turns into an error.
  auto text_member = [&](std::initializer_list<const char*> keys) -> std::string {
    if (!answer.is_object()) return {};
    for (const char* key : keys)
      if (answer.contains(key) && answer[key].is_string())
        return trimmed(answer[key].get<std::string>());
    return {};
  };
  SceneSummaryDraft draft;
  draft.content = text_member({"summary", "content", "brief"});
  // Tested before the line break is appended, as content would never be empty after that.
  if (draft.content.empty()) {
    throw core::bad_gateway(
        fmt::format("The model '{}' answered without a scene summary. Try again, or choose "
                    "another model.",
                    job.target.model.model_id));
  }
  draft.content += "\n";
  draft.title = text_member({"title"});
  // The model's title comes first, then the caller's, then "Scene", so a draft always has one.
  if (draft.title.empty()) draft.title = hint_title.empty() ? "Scene" : hint_title;
  draft.usage = job.usage;
  return draft;
}

}  // namespace tessaly::summaries
