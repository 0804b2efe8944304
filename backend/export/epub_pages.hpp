#pragma once
// The XHTML content documents of an e-book: the cover, the title page, the table of contents and
// one document per chapter, each in the book's language.
#include <string>
#include <string_view>

#include "export/book.hpp"

namespace tessaly::exports {

/// The file name of a chapter's content document ("chapter-001.xhtml"), counted from 0.
std::string chapter_file(size_t index);

/// The page that shows the cover image (`image` is its file name beside the page).
std::string cover_xhtml(const Book& book, std::string_view image);
std::string title_page_xhtml(const Book& book);
/// The navigation document: the contents list every reading system shows.
std::string nav_xhtml(const Book& book);
/// A chapter, with its title as a level-one heading when it opens without one.
std::string chapter_xhtml(const BookChapter& chapter, const std::string& language);

}  // namespace tessaly::exports
