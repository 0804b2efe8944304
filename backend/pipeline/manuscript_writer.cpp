/*
 * Puts a run's finished chapters into the manuscript folder while keeping files the author wrote
 * or changed. The planning step only reads: it compares the files on disk with the versions
 * recorded in the ledger and sorts them into those to replace, keep or archive. The writing step
 * makes that plan first, then takes a snapshot, saves the new chapters and deletes the old ones.
 * The ledger is saved as it goes, so chapters written before a failure are still recognised as the
 * pipeline's own next time. A plan points into the chapter list it was made from, so that list
 * must outlive it.
 */
#include "pipeline/manuscript_writer.hpp"

#include <cctype>
#include <set>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "core/paths.hpp"
#include "documents/chapters.hpp"
#include "documents/document_saves.hpp"
#include "pipeline/archive.hpp"
#include "pipeline/artifacts.hpp"

namespace tessaly::pipeline {
namespace {

using documents::DocKind;
using nlohmann::json;

/// The number a chapter file name starts with ("03-the-road.md" → 3), or -1.
int leading_number(const std::string& filename) {
  size_t digits = 0;
  while (digits < filename.size() && std::isdigit(static_cast<unsigned char>(filename[digits])))
    ++digits;
  // Six digits at most keep std::stoi within int. A name such as "20240101-notes.md" gives -1 and
  // is treated as unnumbered.
  if (digits == 0 || digits > 6) return -1;
  return std::stoi(filename.substr(0, digits));
}

/// The pipeline's record of the manuscript files it wrote: file name → the version it wrote.
class Ledger {
 public:
  // A missing or malformed record leaves the ledger empty, and then each existing file counts as
  // the author's. The Artifacts object is held by reference and must outlive the ledger.
  explicit Ledger(const Artifacts& files) : files_(files) {
    if (auto stored = files.read_json(layout::kLedger); stored && stored->is_object())
      if (auto it = stored->find("files"); it != stored->end() && it->is_object()) entries_ = *it;
  }

  /// The version the pipeline wrote, when the file still holds it.
  std::optional<std::string> untouched(const fs::path& root, const std::string& filename) const {
    // A file counts as untouched only if it is recorded, still on disk and at the recorded
    // version. One edit by hand changes the version and makes it the author's.
    auto it = entries_.find(filename);
    if (it == entries_.end() || !it->is_object()) return std::nullopt;
    const std::string written = it->value("version", "");
    auto disk = documents::read_document(root, DocKind::kChapter, filename);
    if (written.empty() || !disk || disk->version != written) return std::nullopt;
    return written;
  }

  // This and remember change only the copy in memory; save puts it on disk.
  void forget(const std::string& filename) { entries_.erase(filename); }
  void remember(const std::string& filename, int unit, const std::string& version) {
    entries_[filename] = {{"unit", unit}, {"version", version}};
  }
  void save() const { files_.write_json(layout::kLedger, {{"files", entries_}}); }

 private:
  const Artifacts& files_;
  json entries_ = json::object();
};

}  // namespace

ManuscriptPlan plan_manuscript(const fs::path& root, const std::vector<FinishedChapter>& chapters) {
  const Artifacts files(root);
  const Ledger ledger(files);
  const auto existing = documents::list_chapters(root);
  ManuscriptPlan plan;
  std::set<int> units;
  for (const auto& chapter : chapters) {
    units.insert(chapter.unit);
    // The name comes from the unit and the title, so unit 3 called "The Road" becomes
    // "03-the-road.md".
    ManuscriptPlan::Placement placement{
        &chapter,
        fmt::format("{:02}-{}.md", chapter.unit, core::slugify(chapter.title, "chapter")),
        {},
        std::nullopt};
    std::optional<std::string> authors;
    for (const auto& entry : existing) {
      // Matched by number and not by full name, so the old file of a retitled chapter is found and
      // replaced.
      if (leading_number(entry.filename) != chapter.unit) continue;
      if (auto version = ledger.untouched(root, entry.filename)) {
        placement.replaced.push_back(entry.filename);
        // Only a file of the same name gives a base version. Without one the save is for a name
        // that wasn't seen as the pipeline's.
        if (entry.filename == placement.filename) placement.base_version = version;
      } else if (!authors) {
        authors = entry.filename;
      }
    }
    // One file by the author is enough to keep the whole chapter out. The pipeline's own files
    // with that number then stay as well, because the placement that would replace them is
    // dropped.
    if (authors) {
      plan.kept.push_back({chapter.unit, *authors});
      continue;
    }
    plan.placements.push_back(std::move(placement));
  }
  for (const auto& entry : existing) {
    const int number = leading_number(entry.filename);
    // Files without a leading number are not chapters of any run and are passed over without a
    // note.
    if (number < 0 || units.count(number)) continue;
    OutsideChapter outside{entry.filename, ledger.untouched(root, entry.filename).has_value(), ""};
    outside.note =
        outside.archived
            ? fmt::format(
                  "manuscript/{} is not in this run's outline: the pipeline wrote it for "
                  "an earlier run, so it moves into the snapshot with that run.",
                  entry.filename)
            : fmt::format(
                  "manuscript/{} is not in this run's outline; it was written or changed "
                  "by hand, so it stays as yours.",
                  entry.filename);
    plan.outside.push_back(std::move(outside));
  }
  return plan;
}

ManuscriptUpdate write_into_manuscript(const fs::path& root,
                                       const std::vector<FinishedChapter>& chapters) {
  const Artifacts files(root);
  Ledger ledger(files);
  const ManuscriptPlan plan = plan_manuscript(root, chapters);
  ManuscriptUpdate update;
  update.kept = plan.kept;
  update.outside = plan.outside;
  // Gathers everything that will be overwritten or deleted, because the snapshot has to be taken
  // before the first save. A run that replaces nothing takes none.
  std::vector<std::string> to_snapshot;
  for (const auto& placement : plan.placements)
    to_snapshot.insert(to_snapshot.end(), placement.replaced.begin(), placement.replaced.end());
  for (const auto& outside : plan.outside)
    if (outside.archived) to_snapshot.push_back(outside.filename);

  if (!to_snapshot.empty()) {
    update.snapshot = snapshot_manuscript(
        root, to_snapshot, "Taken before the pipeline assembled its chapters into manuscript/.");
  }
  for (const auto& placement : plan.placements) {
    // Saved through the documents domain, so the version it replaces goes into the history;
    // the base version refuses the save when the author edited the file since it was checked.
    std::string version;
    try {
      version = documents::save_document(root, DocKind::kChapter, placement.filename,
                                         placement.chapter->content, placement.base_version);
    } catch (const core::ApiError& error) {
      // A 409 means the file changed after the plan was made, so it is treated as the author's and
      // kept. Moving on here also leaves the chapter's older files in place. Other errors stop the
      // update.
      if (error.status() != 409) throw;
      update.kept.push_back({placement.chapter->unit, placement.filename});
      continue;
    }
    ledger.remember(placement.filename, placement.chapter->unit, version);
    update.written.push_back(placement.filename);
    // Old files go only after the new one is saved, so a failed save can't leave the chapter
    // without a file. The name just saved is skipped, or the new text would be deleted.
    for (const auto& old : placement.replaced) {
      if (old == placement.filename) continue;
      // Its summaries stay: they may be the author's, and the history keeps the file.
      documents::delete_chapter(root, old, {});
      ledger.forget(old);
    }
    ledger.save();
  }
  for (const auto& outside : plan.outside) {
    if (!outside.archived) continue;
    documents::delete_chapter(root, outside.filename, {});
    ledger.forget(outside.filename);
    ledger.save();
  }
  // Covers a run in which neither loop saved, for instance when all the chapters were kept.
  ledger.save();
  return update;
}

}  // namespace tessaly::pipeline
