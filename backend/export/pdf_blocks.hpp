#pragma once
// A chapter as the blocks a page is set from: each paragraph, heading, quotation, list item,
// code block and scene break with its text as Pango markup (escaped, valid UTF-8).
#include <string>
#include <vector>

#include "export/book.hpp"

namespace tessaly::exports {

struct PdfBlock {
  enum class Kind { title, heading, paragraph, quote, item, code, scene_break };
  Kind kind = Kind::paragraph;
  std::string markup;
  int depth = 0;        // how far a quotation or list item is indented
  bool indented = true; // a paragraph's first line; not after a heading or a break
};

/// The chapter's blocks; the first is always its title (its own heading or its listed title).
std::vector<PdfBlock> pdf_blocks(const BookChapter& chapter);

/// `text` made safe for Pango markup.
std::string markup_text(std::string_view text);

}  // namespace tessaly::exports
