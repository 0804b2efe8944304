/*
 * Gathers what earlier phases wrote and turns it into prompt text. Blank or absent texts become a
 * short note, so the prompt says plainly that something is not there yet. read_plan admits only a
 * JSON object, and the title and word-count lookups then try that plan first, the outline entry
 * next and a fixed fallback last.
 */
#include "pipeline/run_material.hpp"

#include <fmt/core.h>

#include "core/text.hpp"

namespace tessaly::pipeline {
namespace {

using core::trimmed;

std::string text_or_note(const Artifacts& files, std::string_view inner, std::string_view what) {
  auto text = files.read(inner);
  if (text && !core::trim_view(*text).empty()) return trimmed(*text);
  return fmt::format("(No {} has been written yet.)", what);
}

// Recurses through the value, starting a new line for each list item or object member and
// indenting two spaces per depth. At depth 0, {"beats": ["x", "y"]} gives a newline and `beats: `,
// then `  - x` and `  - y` on their own lines; plan_text trims the leading newline. Strings go in
// without quotes, while numbers, booleans and null keep their JSON form.
void append_value(std::string& out, const json& value, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  if (value.is_string()) {
    out += value.get<std::string>();
  } else if (value.is_array()) {
    for (const auto& item : value) {
      out += "\n" + indent + "- ";
      append_value(out, item, depth + 1);
    }
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      out += "\n" + indent + key + ": ";
      append_value(out, member, depth + 1);
    }
  } else {
    out += value.dump();
  }
}

}  // namespace

RunMaterial read_material(const Artifacts& files) {
  return {text_or_note(files, layout::kConcept, "concept"),
          text_or_note(files, layout::kFormatRules, "format rules"),
          text_or_note(files, layout::kVoiceSpec, "voice spec"), load_outline(files)};
}

std::string chapter_outline_text(const ChapterOutline& chapter) {
  std::string out = fmt::format("Chapter {}: {}", chapter.number, chapter.title);
  if (!chapter.summary.empty()) out += "\n" + chapter.summary;
  out += fmt::format("\nTarget: about {} words.", chapter.target_words);
  return out;
}

std::string outline_text(const Outline& outline) {
  if (outline.empty()) return "(No outline has been written yet.)";
  std::string out;
  for (const auto& chapter : outline) {
    out += fmt::format("{}. {}", chapter.number, chapter.title);
    if (!chapter.summary.empty()) out += " — " + chapter.summary;
    out += "\n";
  }
  return trimmed(out);
}

std::optional<json> read_plan(const Artifacts& files, int unit) {
  auto plan = files.read_json(layout::plan(unit));
  if (!plan || !plan->is_object()) return std::nullopt;
  return plan;
}

std::string plan_text(const json& plan) {
  std::string out;
  append_value(out, plan, 0);
  return trimmed(out);
}

int target_words(const std::optional<json>& plan, const ChapterOutline* chapter) {
  if (plan) {
    auto it = plan->find("target_words");
    // A fractional count loses its fraction before clamp_words, so 1500.7 goes in as 1500; a count
    // stored as a string is passed over for the outline's.
    if (it != plan->end() && it->is_number()) return clamp_words(it->get<long long>());
  }
  return chapter ? chapter->target_words : kDefaultChapterWords;
}

std::string chapter_title(const std::optional<json>& plan, const ChapterOutline* chapter,
                          int unit) {
  if (plan) {
    auto it = plan->find("title");
    if (it != plan->end() && it->is_string() && !core::trim_view(it->get<std::string>()).empty())
      return trimmed(it->get<std::string>());
  }
  if (chapter && !chapter->title.empty()) return chapter->title;
  return fmt::format("Chapter {}", unit);
}

}  // namespace tessaly::pipeline
