#include "pipeline/manuscript_writer.hpp"

#include <cctype>
#include <cstdint>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "core/atomic_file.hpp"
#include "core/paths.hpp"
#include "documents/chapters.hpp"
#include "documents/storage.hpp"
#include "pipeline/archive.hpp"
#include "pipeline/artifacts.hpp"

namespace tessaly::pipeline {
namespace {

using nlohmann::json;

/// FNV-1a: enough to notice that a file changed since the pipeline wrote it.
std::string fingerprint(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return fmt::format("{:016x}", hash);
}

/// The number a chapter file name starts with ("03-the-road.md" → 3), or -1.
int leading_number(const std::string& filename) {
  size_t digits = 0;
  while (digits < filename.size() && std::isdigit(static_cast<unsigned char>(filename[digits])))
    ++digits;
  if (digits == 0 || digits > 6) return -1;
  return std::stoi(filename.substr(0, digits));
}

/// The pipeline's record of the manuscript files it wrote: file name → fingerprint.
class Ledger {
 public:
  explicit Ledger(const Artifacts& files) : files_(files) {
    if (auto stored = files.read_json(layout::kLedger); stored && stored->is_object())
      if (auto it = stored->find("files"); it != stored->end() && it->is_object()) entries_ = *it;
  }

  /// True when the pipeline wrote the file and it still holds what was written.
  bool untouched(const fs::path& root, const std::string& filename) const {
    auto it = entries_.find(filename);
    if (it == entries_.end() || !it->is_object()) return false;
    auto text = core::read_file(documents::chapter_path(root, filename));
    return text && it->value("fingerprint", "") == fingerprint(*text);
  }

  void forget(const std::string& filename) { entries_.erase(filename); }
  void remember(const std::string& filename, int unit, std::string_view text) {
    entries_[filename] = {{"unit", unit}, {"fingerprint", fingerprint(text)}};
  }
  void save() const { files_.write_json(layout::kLedger, {{"files", entries_}}); }

 private:
  const Artifacts& files_;
  json entries_ = json::object();
};

struct Placement {
  const FinishedChapter* chapter;
  std::string filename;
  std::vector<std::string> replaced;  // files at the chapter's number, all the pipeline's own
};

}  // namespace

ManuscriptUpdate write_into_manuscript(const fs::path& root,
                                       const std::vector<FinishedChapter>& chapters) {
  const Artifacts files(root);
  Ledger ledger(files);
  const auto existing = documents::list_chapters(root);
  ManuscriptUpdate update;
  std::vector<Placement> placements;
  std::vector<std::string> to_snapshot;

  for (const auto& chapter : chapters) {
    Placement placement{
        &chapter,
        fmt::format("{:02}-{}.md", chapter.unit, core::slugify(chapter.title, "chapter")),
        {}};
    std::optional<std::string> authors;
    for (const auto& entry : existing) {
      if (leading_number(entry.filename) != chapter.unit) continue;
      if (ledger.untouched(root, entry.filename)) {
        placement.replaced.push_back(entry.filename);
      } else if (!authors) {
        authors = entry.filename;
      }
    }
    if (authors) {
      update.kept.push_back({chapter.unit, *authors});
      continue;
    }
    to_snapshot.insert(to_snapshot.end(), placement.replaced.begin(), placement.replaced.end());
    placements.push_back(std::move(placement));
  }

  if (!to_snapshot.empty()) {
    update.snapshot = snapshot_manuscript(
        root, to_snapshot, "Taken before the pipeline assembled its chapters into manuscript/.");
  }
  for (const auto& placement : placements) {
    for (const auto& old : placement.replaced) {
      if (old == placement.filename) continue;
      core::remove_file(documents::chapter_path(root, old));
      ledger.forget(old);
    }
    documents::write_chapter(root, placement.filename, placement.chapter->content);
    ledger.remember(placement.filename, placement.chapter->unit, placement.chapter->content);
    update.written.push_back(placement.filename);
  }
  ledger.save();
  return update;
}

}  // namespace tessaly::pipeline
