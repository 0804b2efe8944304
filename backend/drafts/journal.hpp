#pragma once
// The journal of unsaved text: what the author typed and has not saved yet, kept per document in
// the project's hidden .tessaly/drafts/ folder, so a crash, a power cut or a killed window loses
// at most the last second of typing. It never writes the documents themselves.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.hpp"

namespace tessaly::drafts {

namespace fs = std::filesystem;

/// The bounds of one project's journal.
inline constexpr size_t kMaxEntryBytes = 16u << 20;
inline constexpr size_t kMaxEntries = 64;
inline constexpr std::uintmax_t kMaxJournalBytes = 128ull << 20;

struct DraftEntry {
  /// The document inside the project: "manuscript/…", "notes/…" or "profiles/<type>/…", ".md".
  std::string relpath;
  std::string text;
  core::TimePoint saved_at;
};

/// A journal entry that holds text the file on disk does not: kept after the file last changed,
/// and different from it.
struct RecoverableDraft {
  DraftEntry entry;
  bool file_exists = false;
};

/// Checks `relpath` names a document the journal may keep (400 otherwise).
void check_document_relpath(const fs::path& root, std::string_view relpath);

/// Keeps `text` as the unsaved text of `relpath`, atomically, dropping the oldest entries beyond
/// the bounds. 413 for a text over kMaxEntryBytes. Returns when it was kept.
core::TimePoint keep_draft(const fs::path& root, std::string_view relpath, std::string_view text);

/// Forgets the unsaved text of `relpath` (after a save, or "Don't Save"); false when none was kept.
bool discard_draft(const fs::path& root, std::string_view relpath);

/// The entries whose text is newer than their file and differs from it, newest first.
std::vector<RecoverableDraft> recoverable_drafts(const fs::path& root);

}  // namespace tessaly::drafts
