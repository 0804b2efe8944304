/*
 * Drafts chapter and scene summaries by sending the source text to a model. A text that fits the
 * budget takes one request; a longer one is split, read part by part into notes, condensed if the
 * notes are still too long, and finished by a merge request. A Job carries the target, system
 * prompt and token usage through all these steps. Chapter summaries are stored once the last
 * request has succeeded, while scene drafts are only returned.
 */
#include "ai/summary_generation.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "ai/structured_reply.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "documents/chapters.hpp"
#include "documents/summaries.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::ai {
namespace {

using core::trimmed;

// Lower limit for split_for_reading: with a budget of 0 the cut would also be 0 and its loop would
// never advance.
constexpr size_t kMinBudget = 256;
constexpr size_t kNeighbourChars = 4'000;

std::string shortened(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  // Steps back over UTF-8 continuation bytes so that no character is split. If byte 4000 is the
  // second byte of a character, the cut moves to 3999. The marker is added after the cut, so the
  // result can be longer than `limit`.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + " … (shortened)";
}

/// Everything one summary job shares: the model, the system text, the usage so far.
struct Job {
  // `ai` and `cancelled` are references, so a Job must not outlive the service or the
  // SummaryRequest it was started from.
  AiService& ai;
  AiTarget target;
  std::string system;
  std::string chapter_title;
  const std::function<bool()>& cancelled;
  AiUsage usage;

  // Adds the usage of each reply to the job, so the caller gets the total over all parts and
  // merges and not just the last request. The outer fence is removed because the answer is used as
  // plain text.
  std::string ask(const std::string& user) {
    AiReply reply = ai.send(target, {{"system", system}, {"user", user}}, cancelled);
    usage.add(reply.usage);
    return trimmed(strip_outer_fence(reply.content));
  }

  // The value may be an array as well as an object, so callers have to check before reading
  // members.
  json ask_json(const std::string& user) {
    AiJsonReply reply = ai.send_for_json(target, {{"system", system}, {"user", user}}, cancelled);
    usage.add(reply.usage);
    return reply.value;
  }
};

// Notes on a run of consecutive source parts, numbered from 1 with both ends included. Equal ends
// mean one part that has not been merged.
struct Notes {
  size_t first_part;
  size_t last_part;
  std::string text;
};

/// Working notes for each part, condensed in rounds until they fit one request together.
std::vector<Notes> read_in_parts(Job& job, const std::vector<std::string_view>& parts,
                                 std::string_view part_template, const std::string& neighbours,
                                 const std::string& what, size_t budget) {
  std::vector<Notes> notes;
  const std::string count = std::to_string(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    std::map<std::string, std::string> values = {{"chapter_title", job.chapter_title},
                                                 {"part", std::to_string(i + 1)},
                                                 {"parts", count},
                                                 {"part_text", std::string(parts[i])}};
    // The value is supplied only to templates that contain the placeholder; the scene path passes
    // an empty string for it.
    if (part_template.find("{{neighbours}}") != std::string_view::npos)
      values["neighbours"] = neighbours;
    notes.push_back({i + 1, i + 1, job.ask(fill(part_template, values))});
  }
  // Counts the bytes of the notes alone, without the headings added when they are joined.
  auto total = [](const std::vector<Notes>& list) {
    size_t sum = 0;
    for (const auto& n : list) sum += n.text.size();
    return sum;
  };
  // Ends even if the model's merged notes are no shorter: a round turns n notes into at most (n +
  // 1) / 2, so five become three or fewer, and a single note is accepted at whatever length it
  // has.
  while (notes.size() > 1 && total(notes) > budget) {
    std::vector<Notes> merged;
    // With a budget of 1000 and notes of 400, 500, 300 and 900 bytes, the first two are merged at
    // 900, since adding 300 would pass the budget. The last two are merged although they make
    // 1200, because a group takes its second note regardless of size.
    for (size_t i = 0; i < notes.size();) {
      // Consecutive notes that fit one request together; always at least two so each round shrinks.
      size_t j = i + 1, size = notes[i].text.size();
      while (j < notes.size() && (j == i + 1 || size + notes[j].text.size() <= budget))
        size += notes[j++].text.size();
      // Only the last note can be left alone, as any other takes its neighbour. It goes into the
      // next round unchanged and costs no request.
      if (j - i == 1) {
        merged.push_back(notes[i++]);
        continue;
      }
      std::string joined;
      for (size_t k = i; k < j; ++k)
        joined += fmt::format("### Part {} to {}\n{}\n\n", notes[k].first_part, notes[k].last_part,
                              notes[k].text);
      // The merged note spans from the first part of its first note to the last part of its last.
      // These numbers always refer to the original parts, which is why `parts` stays at the
      // original count in later rounds.
      merged.push_back({notes[i].first_part, notes[j - 1].last_part,
                        job.ask(fill(prompt_template("summaries/notes_merge_user"),
                                     {{"what", what},
                                      {"first_part", std::to_string(notes[i].first_part)},
                                      {"last_part", std::to_string(notes[j - 1].last_part)},
                                      {"parts", count},
                                      {"notes", trimmed(joined)}}))});
      i = j;
    }
    notes = std::move(merged);
  }
  return notes;
}

std::string joined_notes(const std::vector<Notes>& notes) {
  std::string out;
  for (const auto& n : notes) {
    out += n.first_part == n.last_part
               ? fmt::format("### Part {}\n", n.first_part)
               : fmt::format("### Parts {} to {}\n", n.first_part, n.last_part);
    out += n.text + "\n\n";
  }
  return trimmed(out);
}

std::string neighbour_block(const fs::path& root, const std::string& filename) {
  const auto chapters = documents::list_chapters(root);
  auto it = std::find_if(chapters.begin(), chapters.end(),
                         [&](const documents::ChapterEntry& c) { return c.filename == filename; });
  // A chapter missing from the list has no known neighbours, so the prompt goes without them.
  if (it == chapters.end()) return "";
  auto summary_of = [&](const documents::ChapterEntry& chapter,
                        std::string_view which) -> std::string {
    auto summary = documents::read_chapter_summary(root, chapter.filename);
    if (!summary || trimmed(*summary).empty()) return "";
    return fmt::format("\n{} chapter, \"{}\":\n{}\n", which, chapter.title,
                       shortened(trimmed(*summary), kNeighbourChars));
  };
  // The end checks come first because stepping before the first entry or reading past the last is
  // undefined.
  std::string previous = it == chapters.begin() ? "" : summary_of(*(it - 1), "Previous");
  std::string next = it + 1 == chapters.end() ? "" : summary_of(*(it + 1), "Next");
  // Without any neighbouring summary the whole template is left out, so the prompt has no
  // introduction to nothing.
  if (previous.empty() && next.empty()) return "";
  return fill(prompt_template("summaries/neighbours"), {{"previous", previous}, {"next", next}});
}

// Leaves chapter_title empty; the caller must set it before building prompts. The content mode
// goes to both the target and the system prompt, so the two agree.
Job start_job(AiService& ai, const SummaryRequest& request, std::string_view system_template) {
  const projects::ProjectMeta meta = projects::read_meta(request.root);
  AiTarget target = ai.prepare(request.model, meta.default_model, request.content_mode);
  std::string system =
      system_prompt(prompt_template(system_template), request.content_mode, story_context(meta));
  return Job{ai, std::move(target), std::move(system), {}, request.cancelled, {}};
}

}  // namespace

// The pieces are views into `text`, which must stay alive while they are used.
std::vector<std::string_view> split_for_reading(std::string_view text, size_t budget) {
  budget = std::max(budget, kMinBudget);
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (text.size() - pos > budget) {
    std::string_view window = text.substr(pos, budget);
    size_t cut = std::string_view::npos;
    for (std::string_view separator : {"\n\n", "\n", ". ", "! ", "? ", " "}) {
      size_t at = window.rfind(separator);
      // Takes the last occurrence of a separator, but only if the piece would fill at least a
      // third of the budget. With a budget of 900 and the last blank line at byte 100, the cut of
      // 102 is below 300, so the next finer separator is tried instead of sending a tiny part.
      if (at != std::string_view::npos && at + separator.size() >= budget / 3) {
        cut = at + separator.size();
        break;
      }
    }
    if (cut == std::string_view::npos) {
      cut = budget;
      while (cut > 0 && (static_cast<unsigned char>(text[pos + cut]) & 0xC0) == 0x80) --cut;
      // Reached only when the whole window is continuation bytes, which is not valid UTF-8;
      // cutting at the full budget keeps the loop moving.
      if (cut == 0) cut = budget;
    }
    parts.push_back(text.substr(pos, cut));
    pos += cut;
  }
  // Empty text yields no parts. Both generators refuse blank text beforehand, so for them anything
  // other than one part means several.
  if (pos < text.size()) parts.push_back(text.substr(pos));
  return parts;
}

AiReply generate_chapter_summary(AiService& ai, const SummaryRequest& request) {
  const std::string text = documents::read_chapter(request.root, request.chapter_filename);
  // Checked before the job starts, so an empty chapter causes no request.
  if (trimmed(text).empty())
    throw core::bad_request("The chapter has no text yet, so there is nothing to summarise.");
  Job job = start_job(ai, request, "summaries/chapter_system");
  job.chapter_title = documents::chapter_title(text, request.chapter_filename);
  const std::string neighbours = neighbour_block(request.root, request.chapter_filename);
  const size_t budget = ai.options().summary_chunk_chars;
  const auto parts = split_for_reading(text, budget);

  std::string brief;
  if (parts.size() == 1) {
    brief = job.ask(
        fill(prompt_template("summaries/chapter_user"), {{"chapter_title", job.chapter_title},
                                                         {"neighbours", neighbours},
                                                         {"chapter_text", text}}));
  } else {
    const auto notes =
        read_in_parts(job, parts, prompt_template("summaries/chapter_part_user"), neighbours,
                      fmt::format("the chapter \"{}\"", job.chapter_title), budget);
    brief = job.ask(fill(prompt_template("summaries/chapter_merge_user"),
                         {{"chapter_title", job.chapter_title},
                          {"parts", std::to_string(parts.size())},
                          {"neighbours", neighbours},
                          {"notes", joined_notes(notes)}}));
  }
  brief += "\n";
  // Written only after all requests have returned, so an exception from any of them leaves an
  // earlier summary in place. The newline is already added, which makes the returned text
  // identical to the stored one.
  documents::write_chapter_summary(request.root, request.chapter_filename, brief);
  return {std::move(brief), job.usage};
}

SceneSummaryDraft generate_scene_summary(AiService& ai, const SummaryRequest& request,
                                         std::string_view scene_text,
                                         const std::optional<std::string>& scene_title) {
  if (trimmed(scene_text).empty())
    throw core::bad_request("The scene has no text, so there is nothing to summarise.");
  const std::string chapter_text = documents::read_chapter(request.root, request.chapter_filename);
  Job job = start_job(ai, request, "summaries/scene_system");
  job.chapter_title = documents::chapter_title(chapter_text, request.chapter_filename);
  // A title of blanks only counts as no title, both for the hint and for the fallback at the end.
  const std::string hint_title = scene_title ? trimmed(*scene_title) : "";
  const std::string hint = hint_title.empty()
                               ? ""
                               : trimmed(fill(prompt_template("summaries/scene_title_hint"),
                                              {{"scene_title", hint_title}}));
  // The separating space belongs to the hint, so a missing title leaves no stray blank in the
  // prompt.
  const std::string title_hint = hint.empty() ? "" : " " + hint;
  const size_t budget = ai.options().summary_chunk_chars;
  const auto parts = split_for_reading(scene_text, budget);

  json answer;
  if (parts.size() == 1) {
    answer = job.ask_json(
        fill(prompt_template("summaries/scene_user"), {{"chapter_title", job.chapter_title},
                                                       {"title_hint", title_hint},
                                                       {"scene_text", std::string(scene_text)}}));
  } else {
    const auto notes =
        read_in_parts(job, parts, prompt_template("summaries/scene_part_user"), "",
                      fmt::format("a scene of the chapter \"{}\"", job.chapter_title), budget);
    // Part notes are plain text; JSON is asked for only in this final request.
    answer = job.ask_json(fill(prompt_template("summaries/scene_merge_user"),
                               {{"chapter_title", job.chapter_title},
                                {"parts", std::to_string(parts.size())},
                                {"title_hint", title_hint},
                                {"notes", joined_notes(notes)}}));
  }
  // Tries the keys in order and passes over members that are not strings: {"summary": 5,
  // "content": "He leaves"} gives "He leaves". An answer that is not an object gives an empty
  // string, which for the content ends in the error below.
  auto text_member = [&](std::initializer_list<const char*> keys) -> std::string {
    if (!answer.is_object()) return {};
    for (const char* key : keys)
      if (answer.contains(key) && answer[key].is_string())
        return trimmed(answer[key].get<std::string>());
    return {};
  };
  SceneSummaryDraft draft;
  draft.content = text_member({"summary", "content", "brief"});
  if (draft.content.empty()) {
    throw core::bad_gateway(
        fmt::format("The model '{}' answered without a scene summary. Try again, or choose "
                    "another model.",
                    job.target.model.model_id));
  }
  draft.content += "\n";
  draft.title = text_member({"title"});
  // The model's own title wins, then the title passed in, then the plain word "Scene".
  if (draft.title.empty()) draft.title = hint_title.empty() ? "Scene" : hint_title;
  draft.usage = job.usage;
  return draft;
}

}  // namespace tessaly::ai
