#pragma once
// Chapters parsed by cmark, walked without recursion (a hostile file cannot exhaust the stack),
// and text made safe for XML.
#include <string>
#include <string_view>

#include <cmark.h>

namespace tessaly::exports {

/// A parsed CommonMark document (UTF-8 checked by the parser) in which raw HTML is plain text;
/// freed with this object.
class MarkdownTree {
 public:
  explicit MarkdownTree(std::string_view markdown);
  MarkdownTree(const MarkdownTree&) = delete;
  MarkdownTree& operator=(const MarkdownTree&) = delete;
  ~MarkdownTree();

  cmark_node* root() const { return root_; }
  /// True when the document opens with a level-one heading (the chapter's own title).
  bool opens_with_title() const;

  /// Calls `visit(node, entering)` for every node in document order: containers twice (on the
  /// way in and out), leaves once with `entering` true.
  template <typename Visit>
  void walk(Visit visit) const {
    cmark_iter* iter = cmark_iter_new(root_);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;)
      visit(cmark_iter_get_node(iter), event == CMARK_EVENT_ENTER);
    cmark_iter_free(iter);
  }

 private:
  cmark_node* root_;
};

/// `text` as valid UTF-8 (bad bytes become U+FFFD) without the characters XML 1.0 forbids;
/// tabs and line breaks stay.
std::string xml_text(std::string_view text);

/// The text of a node and everything under it, without markup (headings, alt text).
std::string inline_text(cmark_node* node);

/// Links a reader may follow out of the book: http, https and mailto.
bool is_outside_link(std::string_view url);

/// A link target with the characters URL syntax does not allow percent-encoded.
std::string safe_url(std::string_view url);

}  // namespace tessaly::exports
