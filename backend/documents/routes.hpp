#pragma once
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/http_api.hpp"
#include "documents/chapters.hpp"

namespace tessaly::documents {

/// Told after the author saved a chapter, a note or the outline: the project and the file's
/// project-relative path ("manuscript/01-x.md"). The writing-progress ledger listens here.
using SavedHook = std::function<void(const std::filesystem::path& root, std::string_view relpath)>;

/// What other domains do around documents, handed in by app/.
struct DocumentHooks {
  SavedHook on_saved;
  /// Removes what other domains keep for a chapter (its summaries) before the chapter goes.
  ChapterCleanup remove_chapter_dependents;
};

/// /api/documents/* for chapters, notes and the outline, and /api/ai/split-chapter-scenes.
void register_routes(core::HttpApi& api, const DocumentHooks& hooks = {});

}  // namespace tessaly::documents
