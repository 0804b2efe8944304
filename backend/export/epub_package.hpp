#pragma once
// The EPUB 3 e-book of a book: the container, the package document, the navigation document,
// a title page and one content document per chapter.
#include <string>

#include "export/book.hpp"

namespace tessaly::exports {

/// The whole .epub file.
std::string epub_bytes(const Book& book);

}  // namespace tessaly::exports
