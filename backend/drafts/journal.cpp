/*
 * Stores, removes and lists unsaved texts as JSON files, one per document, in a folder inside the
 * project. Keeping a draft checks its path and size, then writes the entry and trims the folder
 * while holding the project's lock; discarding takes the same lock. Because the file name is a
 * hash, the document's path is also stored inside the entry, and listing reads it from there.
 * Listing compares each entry with the document on disk and returns the ones still worth offering.
 */
#include "drafts/journal.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "documents/versions.hpp"

namespace tessaly::drafts {
namespace {

using nlohmann::json;
namespace chrono = std::chrono;

constexpr std::string_view kDocumentFolders[] = {"manuscript/", "notes/", "profiles/"};

fs::path journal_folder(const fs::path& root) {
  return core::project_folder(root, ".tessaly/drafts");
}

/// One file per document, named by a hash of its path so any document name fits.
fs::path entry_path(const fs::path& root, std::string_view relpath) {
  return journal_folder(root) / (documents::content_version(relpath) + ".json");
}

// Drops anything finer than a millisecond, which is the precision an entry stores.
long long to_ms(core::TimePoint time) {
  return chrono::duration_cast<chrono::milliseconds>(time.time_since_epoch()).count();
}

// Gives nullopt for a file that is gone or does not have the shape of an entry, so one bad file is
// passed over and the listing goes on.
std::optional<DraftEntry> read_entry(const fs::path& path) {
  std::optional<std::string> bytes;
  try {
    bytes = core::read_file(path);
  } catch (const core::ApiError&) {
    return std::nullopt;  // not a regular file: never ours
  }
  if (!bytes) return std::nullopt;
  const json stored = core::parse_json(*bytes);
  // The types are checked before get is called, since get throws on a mismatch.
  if (!stored.is_object() || !stored.contains("text") || !stored["text"].is_string() ||
      !stored.contains("saved_at_ms") || !stored["saved_at_ms"].is_number_integer())
    return std::nullopt;
  return DraftEntry{core::stored_string(stored, "relpath"), stored["text"].get<std::string>(),
                    core::TimePoint(chrono::milliseconds(stored["saved_at_ms"].get<long long>()))};
}

struct EntryFile {
  fs::path path;
  fs::file_time_type written;
  std::uintmax_t bytes = 0;
};

/// The journal's entry files, oldest first.
std::vector<EntryFile> entry_files(const fs::path& folder) {
  std::vector<EntryFile> files;
  std::error_code ec;
  // With the error code, a folder that does not exist yet gives an empty range instead of an
  // exception, so a project without drafts has an empty list.
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    if (!item.is_regular_file(ec) || item.is_symlink(ec) || item.path().extension() != ".json")
      continue;
    files.push_back({item.path(), item.last_write_time(ec), item.file_size(ec)});
  }
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.written < b.written; });
  return files;
}

/// Drops the oldest entries (never `keep`) until the journal is within its bounds.
void trim(const fs::path& folder, const fs::path& keep) {
  auto files = entry_files(folder);
  std::uintmax_t total = 0;
  for (const auto& file : files) total += file.bytes;
  size_t count = files.size();
  // Walks from the oldest file and stops once both bounds hold. With 66 small entries, the two
  // oldest are removed.
  for (const auto& file : files) {
    if (count <= kMaxEntries && total <= kMaxJournalBytes) break;
    // The entry just written stays even when its write time ties with others and the sort puts it
    // early.
    if (file.path == keep) continue;
    core::remove_file(file.path);
    total -= file.bytes;
    --count;
  }
}

core::TimePoint modified_at(const fs::path& path) {
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  // When the time can't be read, the earliest possible time makes the file count as older than any
  // draft, so the draft is still offered.
  if (ec) return core::TimePoint::min();
  return chrono::time_point_cast<core::TimePoint::duration>(chrono::file_clock::to_sys(written));
}

}  // namespace

void check_document_relpath(const fs::path& root, std::string_view relpath) {
  const bool in_documents = std::any_of(std::begin(kDocumentFolders), std::end(kDocumentFolders),
                                        [&](std::string_view folder) {
                                          // The length check turns away the bare folder name:
                                          // "notes/" fails, "notes/a.md" passes.
                                          return relpath.starts_with(folder) &&
                                                 relpath.size() > folder.size();
                                        });
  if (!in_documents || !relpath.ends_with(".md"))
    throw core::bad_request(
        "A draft belongs to a chapter, a note or a profile: a .md file in manuscript/, notes/ "
        "or profiles/.");
  core::confine_relative(root, relpath);  // plain names only, never a link
}

core::TimePoint keep_draft(const fs::path& root, std::string_view relpath, std::string_view text) {
  check_document_relpath(root, relpath);
  if (text.size() > kMaxEntryBytes)
    throw core::ApiError(413, "This text is too large to keep as a draft (16 MB at most).");
  // Held until the function returns, so writing and trimming happen as one step for other holders
  // of this lock.
  const auto lock = core::lock_folder(root);
  const core::TimePoint now = core::now();
  const json stored = {{"relpath", relpath}, {"saved_at_ms", to_ms(now)}, {"text", text}};
  const fs::path path = entry_path(root, relpath);
  // Bytes that are not valid UTF-8 are replaced in the output; by default dump would throw and the
  // draft would be lost. Only the owner may read or write the file.
  core::write_file_atomic(path, stored.dump(-1, ' ', false, json::error_handler_t::replace),
                          fs::perms::owner_read | fs::perms::owner_write);
  trim(path.parent_path(), path);
  return now;
}

bool discard_draft(const fs::path& root, std::string_view relpath) {
  check_document_relpath(root, relpath);
  const auto lock = core::lock_folder(root);
  return core::remove_file(entry_path(root, relpath));
}

std::vector<RecoverableDraft> recoverable_drafts(const fs::path& root) {
  std::vector<RecoverableDraft> found;
  for (const auto& file : entry_files(journal_folder(root))) {
    auto entry = read_entry(file.path);
    if (!entry) continue;
    try {
      // The path comes from the stored file, not from a request, so it is checked again before it
      // leads to a document.
      check_document_relpath(root, entry->relpath);
      const fs::path document = core::confine_relative(root, entry->relpath);
      const auto disk = core::read_file(document);
      // Skipped when the file already holds this text or changed after the draft was kept. On
      // equal times the draft is still offered, and so is one whose document is gone.
      if (disk && (*disk == entry->text || modified_at(document) > entry->saved_at)) continue;
      found.push_back({std::move(*entry), disk.has_value()});
    } catch (const core::ApiError& error) {
      core::log_error("draft {} skipped: {}", file.path.filename().string(), error.detail());
    }
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.entry.saved_at > b.entry.saved_at; });
  return found;
}

}  // namespace tessaly::drafts
