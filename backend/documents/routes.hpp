#pragma once
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/http_api.hpp"
#include "documents/chapters.hpp"

namespace tessaly::documents {

/// What an author's save changed: the file's project-relative path ("manuscript/01-x.md") and
/// its text before and after (before is empty for a new file; both are empty for the outline,
/// whose words are not the book's).
struct SavedText {
  std::string_view relpath;
  std::string_view before;
  std::string_view after;
};

/// Told after the author saved a chapter, a note or the outline. The writing-progress ledger
/// listens here; writes the author did not type (a replace, a restore, the pipeline) never call it.
using SavedHook = std::function<void(const std::filesystem::path& root, const SavedText& saved)>;

/// What other domains do around documents, handed in by app/.
struct DocumentHooks {
  SavedHook on_saved;
  /// Removes what other domains keep for a chapter (its summaries) before the chapter goes.
  ChapterCleanup remove_chapter_dependents;
};

/// /api/documents/* for chapters, notes and the outline, and /api/ai/split-chapter-scenes.
void register_routes(core::HttpApi& api, const DocumentHooks& hooks = {});

}  // namespace tessaly::documents
