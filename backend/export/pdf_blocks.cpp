/*
 * Turns a chapter's Markdown tree into a flat list of blocks whose text is escaped Pango markup.
 * The tree walk calls visit() for each node; block nodes call start() and finish(), and the inline
 * nodes between them append to current_. Open lists and quotes are tracked on the way in and out,
 * so a block knows its kind and depth when it starts. When the chapter does not open with a
 * level-one heading, its listed title is pushed before the walk.
 */
#include "export/pdf_blocks.hpp"

#include <glib.h>

#include "export/markdown_tree.hpp"

namespace tessaly::exports {
namespace {

/// Walks a chapter's tree, gathering inline text into the block being built.
class BlockWriter {
 public:
  std::vector<PdfBlock> blocks;

  void visit(cmark_node* node, bool entering) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_PARAGRAPH:
        if (entering) start(lists_.empty() ? (quote_depth_ ? PdfBlock::Kind::quote : PdfBlock::Kind::paragraph)
                                           : PdfBlock::Kind::item);
        else finish();
        break;
      case CMARK_NODE_HEADING:
        if (entering) {
          // The empty check lets just the very first block become the title; when pdf_blocks() has
          // already pushed the listed title, a later level-one heading is set as a plain heading.
          bool opening = blocks.empty() && cmark_node_get_heading_level(node) == 1;
          start(opening ? PdfBlock::Kind::title : PdfBlock::Kind::heading);
        } else {
          finish();
          // Must follow finish(), which clears the flag; the next block then starts without an
          // indent.
          after_break_ = true;
        }
        break;
      case CMARK_NODE_BLOCK_QUOTE:
        quote_depth_ += entering ? 1 : -1;
        break;
      case CMARK_NODE_LIST:
        if (entering) lists_.push_back(cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? cmark_node_get_list_start(node) : 0);
        else lists_.pop_back();
        break;
      case CMARK_NODE_ITEM:
        // The first paragraph started after this takes the marker. The number goes up on the way
        // out, so a list starting at 3 gives "3." and then "4.".
        if (entering) bullet_pending_ = true;
        else if (lists_.back() > 0) ++lists_.back();
        break;
      case CMARK_NODE_CODE_BLOCK: {
        start(PdfBlock::Kind::code);
        std::string_view text = cmark_node_get_literal(node) ? cmark_node_get_literal(node) : "";
        if (text.ends_with('\n')) text.remove_suffix(1);
        current_.markup = markup_text(text);
        finish();
        break;
      }
      case CMARK_NODE_THEMATIC_BREAK:
        start(PdfBlock::Kind::scene_break);
        finish();
        after_break_ = true;
        break;
      case CMARK_NODE_TEXT:
        current_.markup += markup_text(cmark_node_get_literal(node));
        break;
      case CMARK_NODE_CODE:
        current_.markup += "<tt>" + markup_text(cmark_node_get_literal(node)) + "</tt>";
        break;
      case CMARK_NODE_SOFTBREAK:
        current_.markup += ' ';
        break;
      case CMARK_NODE_LINEBREAK:
        current_.markup += "\u2028";  // a line break inside the paragraph
        break;
      case CMARK_NODE_EMPH:
        current_.markup += entering ? "<i>" : "</i>";
        break;
      case CMARK_NODE_STRONG:
        current_.markup += entering ? "<b>" : "</b>";
        break;
      default:  // links keep their text, images their alt text; raw HTML is left out
        break;
    }
  }

 private:
  void start(PdfBlock::Kind kind) {
    // A paragraph in a list inside a quote has depth 2, one for each open container.
    current_ = {kind, "", quote_depth_ + static_cast<int>(lists_.size()), !after_break_};
    if (kind == PdfBlock::Kind::item && bullet_pending_) {
      current_.markup = lists_.back() > 0 ? std::to_string(lists_.back()) + ".\t" : "\u2022\t";
      bullet_pending_ = false;
    }
  }

  void finish() {
    blocks.push_back(std::move(current_));
    current_ = {};
    after_break_ = false;
  }

  PdfBlock current_;
  std::vector<int> lists_;  // per open list: the next number, or 0 for bullets
  int quote_depth_ = 0;
  bool bullet_pending_ = false, after_break_ = true;
};

}  // namespace

std::string markup_text(std::string_view text) {
  // g_markup_escape_text expects valid UTF-8, so the text is cleaned before it is escaped.
  std::string clean = xml_text(text);
  gchar* escaped = g_markup_escape_text(clean.data(), static_cast<gssize>(clean.size()));
  std::string out(escaped);
  g_free(escaped);
  return out;
}

std::vector<PdfBlock> pdf_blocks(const BookChapter& chapter) {
  MarkdownTree tree(chapter.markdown);
  BlockWriter writer;
  if (!tree.opens_with_title()) {
    writer.blocks.push_back({PdfBlock::Kind::title, markup_text(chapter.title), 0, false});
  }
  tree.walk([&](cmark_node* node, bool entering) { writer.visit(node, entering); });
  return writer.blocks;
}

}  // namespace tessaly::exports
