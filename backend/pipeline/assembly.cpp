/*
 * Gathers the edited chapters of a run and describes what placing them in the manuscript would
 * change. Both public functions build chapters through finished_chapter, so they share one idea of
 * what is finished. They differ on gaps: finished_chapters throws at the first one, while
 * assembly_preview records it and carries on. The preview then turns the result of plan_manuscript
 * into JSON, comparing the planned text with what is on disk.
 */
#include "pipeline/assembly.hpp"

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "documents/chapters.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/outline.hpp"
#include "pipeline/run_material.hpp"
#include "pipeline/run_store.hpp"

namespace tessaly::pipeline {
namespace {

std::optional<FinishedChapter> finished_chapter(const Artifacts& files, const Outline& outline,
                                                int unit) {
  auto text = files.read(layout::chapter(unit));
  // A file holding only white space counts as no chapter, just like a missing one.
  if (!text || core::trim_view(*text).empty()) return std::nullopt;
  const std::string title =
      chapter_title(read_plan(files, unit), find_chapter(outline, unit), unit);
  return FinishedChapter{unit, title, chapter_markdown(title, *text)};
}

// An ApiError while reading becomes empty text, so one unreadable file does not stop the preview.
// Other exceptions still pass through.
std::string on_disk(const fs::path& root, const std::string& filename) {
  try {
    return documents::read_chapter(root, filename);
  } catch (const core::ApiError&) {
    return "";
  }
}

}  // namespace

std::vector<FinishedChapter> finished_chapters(const Artifacts& files,
                                               const std::vector<int>& units) {
  // The outline is loaded once and shared by all units; each unit's plan is read separately in
  // finished_chapter.
  const Outline outline = load_outline(files);
  std::vector<FinishedChapter> chapters;
  for (int unit : units) {
    auto chapter = finished_chapter(files, outline, unit);
    if (!chapter) {
      throw core::conflict(fmt::format(
          "Chapter {} has no edited chapter to assemble. Re-target the run at its writer.", unit));
    }
    chapters.push_back(std::move(*chapter));
  }
  return chapters;
}

nlohmann::json assembly_preview(const fs::path& root) {
  const Artifacts files(root);
  const RunState state = load_run(root);
  const Outline outline = load_outline(files);
  std::vector<FinishedChapter> chapters;
  nlohmann::json missing = nlohmann::json::array();
  for (int unit : state.units) {
    if (auto chapter = finished_chapter(files, outline, unit)) {
      chapters.push_back(std::move(*chapter));
    } else {
      missing.push_back(unit);
    }
  }
  const ManuscriptPlan plan = plan_manuscript(root, chapters);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& placement : plan.placements) {
    const FinishedChapter& chapter = *placement.chapter;
    nlohmann::json item = {
        {"unit", chapter.unit}, {"title", chapter.title}, {"filename", placement.filename}};
    std::string before;
    // One chapter may replace several files, whose texts are joined in order with nothing between
    // them. Files holding "A" and "B" give "AB", and that is compared with the new content.
    for (const auto& old : placement.replaced) before += on_disk(root, old);
    // This is tested before the texts are compared, because an empty `before` could also come from
    // an existing file that is empty or unreadable.
    if (placement.replaced.empty()) {
      item["action"] = "add";
    } else if (before == chapter.content) {
      item["action"] = "unchanged";
    } else {
      item["action"] = "replace";
      item["before"] = before;
      item["after"] = chapter.content;
    }
    list.push_back(std::move(item));
  }
  // Kept chapters are appended after the placed ones, so the list is not in unit order: if unit 2
  // is kept and 1 and 3 are placed, it reads 1, 3, 2.
  for (const auto& kept : plan.kept) {
    list.push_back({{"unit", kept.unit},
                    {"filename", kept.filename},
                    {"action", "keep"},
                    {"note", fmt::format("manuscript/{} was written or changed by hand, so it "
                                         "stays; the pipeline's chapter is not written.",
                                         kept.filename)}});
  }
  nlohmann::json outside = nlohmann::json::array();
  for (const auto& o : plan.outside)
    outside.push_back(
        {{"filename", o.filename}, {"action", o.archived ? "archive" : "keep"}, {"note", o.note}});
  // A run without units has nothing missing either, so the second test stops it from being
  // reported as ready. When one of three units is missing, `ready` is false but the other two are
  // still planned and listed.
  return {{"ready", missing.empty() && !state.units.empty()},
          {"missing", missing},
          {"chapters", list},
          {"outside", outside}};
}

}  // namespace tessaly::pipeline
