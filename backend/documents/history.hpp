#pragma once
// The version history of chapters and notes, in the project's hidden .tessaly/history/ folder.
// Every version a save writes, and the one it replaces when another program wrote it, is copied
// into objects/<version> (its own bytes: never a link another program could change by writing
// the file in place), and an entry goes into the document's index. Identical versions share one
// object. Old entries thin out with age, the whole history
// stays under a size bound, and a deleted document's index waits in trash/ for a month.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.hpp"

namespace tessaly::documents {

namespace fs = std::filesystem;

enum class DocKind { kChapter, kNote };

/// "chapter" or "note"; 400 for anything else.
DocKind doc_kind_from(std::string_view text);

struct HistoryEntry {
  std::string id;
  core::TimePoint saved_at;
  size_t words = 0;
  std::string version;
  std::uintmax_t bytes = 0;
};

struct HistoryUsage {
  std::uintmax_t bytes = 0;
  std::uintmax_t limit_bytes = 0;
  size_t versions = 0;
};

/// What the history of one project may hold on disk.
inline constexpr std::uintmax_t kHistoryLimitBytes = 256ull * 1024 * 1024;

/// Keeps the file at `path` (its text `content`, its version `version`) as a version of the
/// document, before a save replaces it. Call it holding the project's lock. A failure is logged
/// and never stops the save.
void keep_replaced_version(const fs::path& root, DocKind kind, std::string_view filename,
                           const fs::path& path, std::string_view content,
                           std::string_view version);

/// Keeps the version a save has just written (its text `content`), so it stays restorable
/// whatever another program does to the file afterwards. A failure is logged and never stops
/// the save.
void keep_saved_version(const fs::path& root, DocKind kind, std::string_view filename,
                        std::string_view content, std::string_view version);

/// The same before a document is deleted; its index then moves to the trash for a month.
void keep_deleted_document(const fs::path& root, DocKind kind, std::string_view filename,
                           const fs::path& path, std::string_view content,
                           std::string_view version);

/// The kept versions of a document, newest first, without the newest while the file still holds
/// it (that is the text the editor shows).
std::vector<HistoryEntry> list_history(const fs::path& root, DocKind kind,
                                       std::string_view filename);

/// The text of one kept version (404 when there is no such version).
std::string read_history_version(const fs::path& root, DocKind kind, std::string_view filename,
                                 std::string_view id);

/// How much the project's history holds.
HistoryUsage history_usage(const fs::path& root);

/// The entries age thinning keeps at `now`: every one of the last day, then the newest of each
/// hour for a week, of each day for a month, of each week after that. Newest first in and out.
std::vector<HistoryEntry> thinned(std::vector<HistoryEntry> newest_first, core::TimePoint now);

/// Thins every index, drops trash older than a month and the oldest versions beyond the size
/// bound, and removes objects no entry names. Runs by itself every so often after saves.
void tidy_history(const fs::path& root, std::uintmax_t limit_bytes = kHistoryLimitBytes);

}  // namespace tessaly::documents
