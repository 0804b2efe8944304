/*
 * Builds the XHTML pages of an e-book as pugixml trees and returns each one as a string. A page
 * builder creates an XhtmlPage, which sets up the head and the language, hangs its own section or
 * nav under body(), and ends with text(). Chapters take one more step: their Markdown is parsed
 * into a MarkdownTree, whose walk feeds a ChapterWriter that mirrors the nodes as elements. The
 * contents list and the chapters meet only through chapter_file, which names a chapter by its
 * position in the book.
 */
#include "export/epub_pages.hpp"

#include <vector>

#include <fmt/core.h>

#include "core/system_language.hpp"
#include "core/text.hpp"
#include "export/markdown_tree.hpp"
#include "export/xml_out.hpp"

namespace tessaly::exports {
namespace {

/// A content document's skeleton; `body()` is where the page's content goes.
class XhtmlPage {
 public:
  XhtmlPage(std::string_view title, const std::string& language) {
    std::string tag = core::language_tag(language);
    declare(document_);
    document_.append_child(pugi::node_doctype).set_value("html");
    pugi::xml_node html = document_.append_child("html");
    html.append_attribute("xmlns") = "http://www.w3.org/1999/xhtml";
    html.append_attribute("xmlns:epub") = "http://www.idpf.org/2007/ops";
    // HTML parsers read lang and XML parsers read xml:lang, so both carry the same tag. pugixml
    // copies attribute values, so the local string need not outlive the constructor.
    html.append_attribute("lang") = tag.c_str();
    html.append_attribute("xml:lang") = tag.c_str();
    pugi::xml_node head = html.append_child("head");
    head.append_child("meta").append_attribute("charset") = "utf-8";
    // A book or chapter with an empty title still gets a title element with text in it.
    add_text_element(head, "title", title.empty() ? "Untitled" : title);
    pugi::xml_node style = head.append_child("link");
    style.append_attribute("rel") = "stylesheet";
    style.append_attribute("type") = "text/css";
    style.append_attribute("href") = "style.css";
    body_ = html.append_child("body");
  }

  pugi::xml_node body() const { return body_; }
  std::string text() const { return to_text(document_); }

 private:
  pugi::xml_document document_;
  // A handle into document_, which owns the node, so what body() returns must not be used after
  // the page is gone.
  pugi::xml_node body_;
};

// Adds `text` as a text node once xml_text has dropped what XML forbids. pugixml escapes & and <
// when it writes the document, so callers pass plain text, not markup. Text that is empty after
// cleaning adds no node.
void append_text(pugi::xml_node parent, std::string_view text) {
  std::string clean = xml_text(text);
  if (!clean.empty()) parent.append_child(pugi::node_pcdata).set_value(clean.c_str());
}

/// Walks a chapter's tree into XHTML elements, keeping a stack of the open ones.
class ChapterWriter {
 public:
  // The section is the bottom of the stack and outlasts the walk, since visit pops one entry for
  // each one it pushed.
  explicit ChapterWriter(pugi::xml_node section) : open_{section} {}

  void visit(cmark_node* node, bool entering) {
    cmark_node_type type = cmark_node_get_type(node);
    // cmark reports leaf nodes (text, breaks, code, rules) on entry only, so an exit belongs to a
    // container and undoes the push in the default branch below. A leaf case that pushed, or a
    // container case that returned early, would send the rest of the chapter to the wrong parent.
    if (!entering) {
      open_.pop_back();
      return;
    }
    pugi::xml_node here = open_.back();
    // Raw HTML needs no case because MarkdownTree has already replaced it with text. As a leaf it
    // would fall to the default branch and push an entry that no exit removes.
    switch (type) {
      case CMARK_NODE_TEXT:
        append_text(here, cmark_node_get_literal(node));
        return;
      case CMARK_NODE_SOFTBREAK:
        append_text(here, "\n");
        return;
      case CMARK_NODE_LINEBREAK:
        here.append_child("br");
        return;
      case CMARK_NODE_CODE:
        append_text(here.append_child("code"), cmark_node_get_literal(node));
        return;
      case CMARK_NODE_CODE_BLOCK:
        append_text(here.append_child("pre").append_child("code"), cmark_node_get_literal(node));
        return;
      case CMARK_NODE_THEMATIC_BREAK: {
        pugi::xml_node scene_break = here.append_child("p");
        scene_break.append_attribute("class") = "scene-break";
        append_text(scene_break, "* * *");
        return;
      }
      default:
        // Pushed even when container() gives back `here`, so that the exit has an entry to pop.
        // For "> *hi*" the stack grows by the section again (the document node), blockquote, p and
        // em, and "hi" lands in the em.
        open_.push_back(container(here, node, type));
    }
  }

 private:
  /// The element a container opens (or `here` itself for one that adds no element).
  static pugi::xml_node container(pugi::xml_node here, cmark_node* node, cmark_node_type type) {
    switch (type) {
      case CMARK_NODE_BLOCK_QUOTE: return here.append_child("blockquote");
      case CMARK_NODE_ITEM: return here.append_child("li");
      case CMARK_NODE_PARAGRAPH: return here.append_child("p");
      case CMARK_NODE_EMPH: return here.append_child("em");
      case CMARK_NODE_STRONG: return here.append_child("strong");
      case CMARK_NODE_HEADING:
        return here.append_child(fmt::format("h{}", cmark_node_get_heading_level(node)).c_str());
      case CMARK_NODE_LIST: {
        bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        pugi::xml_node list = here.append_child(ordered ? "ol" : "ul");
        // Numbering from 1 is the default of ol, so a list that begins at 3 gets start="3" and one
        // that begins at 1 gets no attribute.
        if (ordered && cmark_node_get_list_start(node) != 1)
          list.append_attribute("start") = cmark_node_get_list_start(node);
        return list;
      }
      case CMARK_NODE_LINK: {
        const char* url = cmark_node_get_url(node);
        // "[map](map.md)" is such a link: its children are written straight into the enclosing
        // element.
        if (!url || !is_outside_link(url)) return here;  // a link into nothing keeps its text
        pugi::xml_node link = here.append_child("a");
        link.append_attribute("href") = safe_url(url).c_str();
        return link;
      }
      default:  // the document itself, images (their alt text stays), custom nodes
        return here;
    }
  }

  std::vector<pugi::xml_node> open_;
};

}  // namespace

// Index 0 gives "chapter-001.xhtml". Three digits are a minimum, so index 999 gives
// "chapter-1000.xhtml". nav_xhtml links to these names, so the chapters must be stored under the
// same names in the same order.
std::string chapter_file(size_t index) { return fmt::format("chapter-{:03d}.xhtml", index + 1); }

std::string cover_xhtml(const Book& book, std::string_view image) {
  XhtmlPage page("Cover", book.language);
  pugi::xml_node section = page.body().append_child("section");
  section.append_attribute("class") = "cover";
  section.append_attribute("epub:type") = "cover";
  pugi::xml_node picture = section.append_child("img");
  picture.append_attribute("src") = std::string(image).c_str();
  picture.append_attribute("alt") = xml_text(book.title.empty() ? "Cover" : book.title).c_str();
  return page.text();
}

std::string title_page_xhtml(const Book& book) {
  XhtmlPage page(book.title, book.language);
  pugi::xml_node section = page.body().append_child("section");
  section.append_attribute("class") = "title-page";
  section.append_attribute("epub:type") = "titlepage";
  add_text_element(section, "h1", book.title);
  // The byline and the description are judged after trimming, so one made of spaces alone adds no
  // empty paragraph.
  if (!core::trim_view(book.author.byline()).empty())
    add_text_element(section, "p", core::trim_view(book.author.byline())).append_attribute("class") = "byline";
  std::string description(core::trim_view(book.description));
  if (!description.empty())
    add_text_element(section, "p", description).append_attribute("class") = "description";
  return page.text();
}

std::string nav_xhtml(const Book& book) {
  XhtmlPage page("Contents", book.language);
  pugi::xml_node nav = page.body().append_child("nav");
  nav.append_attribute("epub:type") = "toc";
  nav.append_attribute("id") = "toc";
  add_text_element(nav, "h1", "Contents");
  pugi::xml_node list = nav.append_child("ol");
  for (size_t i = 0; i < book.chapters.size(); ++i) {
    pugi::xml_node link = list.append_child("li").append_child("a");
    link.append_attribute("href") = chapter_file(i).c_str();
    // An untitled chapter is listed by its file name, because a link without text could not be
    // seen or chosen.
    std::string title = book.chapters[i].title.empty() ? chapter_file(i) : book.chapters[i].title;
    append_text(link, title);
  }
  return page.text();
}

std::string chapter_xhtml(const BookChapter& chapter, const std::string& language) {
  MarkdownTree tree(chapter.markdown);
  XhtmlPage page(chapter.title, language);
  pugi::xml_node section = page.body().append_child("section");
  section.append_attribute("epub:type") = "chapter";
  // Adding the title to a chapter that already opens with a level-one heading would show two
  // headings in a row.
  if (!tree.opens_with_title()) add_text_element(section, "h1", chapter.title);
  ChapterWriter writer(section);
  tree.walk([&](cmark_node* node, bool entering) { writer.visit(node, entering); });
  return page.text();
}

}  // namespace tessaly::exports
