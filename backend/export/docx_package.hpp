#pragma once
// The Word document (.docx) of a book: the body plus the package parts around it.
#include <string>

#include "export/book.hpp"

namespace tessaly::exports {

/// The whole .docx file in the look asked for.
std::string docx_bytes(const Book& book, DocxStyle style = DocxStyle::book);

}  // namespace tessaly::exports
