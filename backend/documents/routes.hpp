#pragma once
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/http_api.hpp"

namespace tessaly::documents {

/// Told after the author saved a chapter, a note or the outline: the project and the file's
/// project-relative path ("manuscript/01-x.md"). The writing-progress ledger listens here.
using SavedHook = std::function<void(const std::filesystem::path& root, std::string_view relpath)>;

/// /api/documents/* (chapters, notes, summaries, outline) and /api/ai/split-chapter-scenes.
void register_routes(core::HttpApi& api, SavedHook on_saved = {});

}  // namespace tessaly::documents
