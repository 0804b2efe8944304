#pragma once
#include "core/http_api.hpp"
#include "documents/chapters.hpp"

namespace tessaly::documents {

/// /api/documents/* for chapters and notes, and /api/ai/split-chapter-scenes.
/// `remove_chapter_dependents` removes what other domains keep for a chapter before it goes.
void register_routes(core::HttpApi& api, const ChapterCleanup& remove_chapter_dependents);

}  // namespace tessaly::documents
