#pragma once
// The Markdown and plain-text exports: the book as one file, with the chosen extras after it.
#include <filesystem>
#include <string>
#include <string_view>

#include "export/book.hpp"

namespace tessaly::exports {

/// A title block, then every chapter (its title put before it as a heading when it opens without
/// one), then the extras.
std::string combined_markdown(const Book& book, std::string_view extras_markdown);

/// The same as plain text.
std::string combined_text(const Book& book, std::string_view extras_markdown);

/// Each chapter's Markdown, opening with its title as a level-one heading.
std::string titled_chapter(const BookChapter& chapter);

}  // namespace tessaly::exports
