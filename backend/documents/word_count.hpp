#pragma once
// Word counts as the author sees them in the editor's header: runs of non-blank characters.
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace tessaly::documents {

/// The number of runs of non-white-space characters in `text`.
size_t count_words(std::string_view text);

/// The words of every chapter in manuscript/ together.
size_t manuscript_word_count(const std::filesystem::path& root);

}  // namespace tessaly::documents
