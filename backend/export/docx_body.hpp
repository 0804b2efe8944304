#pragma once
// The body of a Word document from the book. As a book: a title page, a table of contents (a TOC
// field whose entries are already filled in and link to the chapters), then one chapter per
// page. As a manuscript: the submission title page, a running header from page two, no contents.
#include <string>

#include "export/book.hpp"

namespace tessaly::exports {

struct DocxBody {
  std::string document_xml;   // word/document.xml
  std::string relations_xml;  // word/_rels/document.xml.rels (styles, numbering, settings, links)
  std::string numbering_xml;  // word/numbering.xml (one numbering per ordered list)
  std::string header_xml;     // word/header1.xml, or empty when the document has no header
};

DocxBody docx_body(const Book& book, DocxStyle style = DocxStyle::book);

/// A word count as agents expect to read it: "about 80,000 words" (to the thousand from 10,000
/// words, to the hundred below).
std::string approximate_words(size_t words);

/// The title in capitals, cut at a word to at most 30 bytes, for a running header.
std::string short_title(std::string_view title);

}  // namespace tessaly::exports
