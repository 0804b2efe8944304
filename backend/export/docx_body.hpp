#pragma once
// The body of a Word document from the book: a title page, a table of contents (a TOC field
// whose entries are already filled in and link to the chapters), then one chapter per page.
#include <string>

#include "export/book.hpp"

namespace tessaly::exports {

struct DocxBody {
  std::string document_xml;   // word/document.xml
  std::string relations_xml;  // word/_rels/document.xml.rels (styles, numbering, settings, links)
  std::string numbering_xml;  // word/numbering.xml (one numbering per ordered list)
};

DocxBody docx_body(const Book& book);

}  // namespace tessaly::exports
