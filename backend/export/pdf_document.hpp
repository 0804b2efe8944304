#pragma once
// The book as a print-ready PDF, set with Pango and drawn with Cairo: front matter, each chapter
// on a new page, mirrored margins, page numbers, fonts embedded.
#include <string>

#include "export/book.hpp"

namespace tessaly::exports {

/// The whole .pdf file for `trim`. Letter and A4 are set as a manuscript (double spaced, ragged,
/// the submission title page and running header); the book sizes as a typeset book.
std::string pdf_bytes(const Book& book, PdfTrim trim);

}  // namespace tessaly::exports
