/*
 * Parses chapters with cmark and prepares their text and links for the export formats. The
 * constructor parses the Markdown and at once swaps raw HTML nodes for text nodes, so later walks
 * meet only ordinary Markdown nodes. xml_text and safe_url work on plain strings: the first makes
 * text valid for XML, the second builds on it to make a link's address plain ASCII. The tree owns
 * its nodes, so a node pointer is good only while its MarkdownTree lives.
 */
#include "export/markdown_tree.hpp"

#include <cctype>
#include <stdexcept>

#include <fmt/core.h>

#include <vector>

namespace tessaly::exports {
namespace {

// cmark copies the literal, so the temporary string may go. The new node belongs to the caller
// until it is linked into a tree.
cmark_node* text_node(std::string_view text) {
  cmark_node* node = cmark_node_new(CMARK_NODE_TEXT);
  cmark_node_set_literal(node, std::string(text).c_str());
  return node;
}

/// A raw HTML block as a paragraph of its lines, each line the literal text it is.
cmark_node* html_block_as_paragraph(const char* literal) {
  std::string_view rest = literal ? literal : "";
  while (rest.ends_with('\n')) rest.remove_suffix(1);
  cmark_node* paragraph = cmark_node_new(CMARK_NODE_PARAGRAPH);
  // For "ab\ncd" the starts are 0 and 3, giving text, soft break, text. The <= lets an empty block
  // run once, so its paragraph holds one empty text node.
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find('\n', start);
    if (end == std::string_view::npos) end = rest.size();
    if (start) cmark_node_append_child(paragraph, cmark_node_new(CMARK_NODE_SOFTBREAK));
    cmark_node_append_child(paragraph, text_node(rest.substr(start, end - start)));
    start = end + 1;
  }
  return paragraph;
}

/// Raw HTML becomes the text it is ("<Level Up>", "<whisper>" are the author's words, and a
/// book shows them as the reader does), so every format keeps every word.
void html_as_text(cmark_node* root) {
  // The nodes are collected first and replaced afterwards, because changing the tree during the
  // walk could leave the iterator on a freed node. HTML nodes are leaves, so freeing one cannot
  // free another in the list.
  std::vector<cmark_node*> html;
  cmark_iter* iter = cmark_iter_new(root);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    const cmark_node_type type = cmark_node_get_type(node);
    if (event == CMARK_EVENT_ENTER && (type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE))
      html.push_back(node);
  }
  cmark_iter_free(iter);
  for (cmark_node* node : html) {
    const char* literal = cmark_node_get_literal(node);
    cmark_node* replacement = cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK
                                  ? html_block_as_paragraph(literal)
                                  : text_node(literal ? literal : "");
    // cmark_node_replace only unlinks the old node, so it is freed separately, after its literal
    // has been copied into the replacement.
    cmark_node_replace(node, replacement);
    cmark_node_free(node);
  }
}

}  // namespace

MarkdownTree::MarkdownTree(std::string_view markdown)
    : root_(cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_VALIDATE_UTF8)) {
  // Must come before html_as_text, which needs a tree to walk.
  if (!root_) throw std::runtime_error("cmark could not parse a chapter");
  html_as_text(root_);
}

MarkdownTree::~MarkdownTree() { cmark_node_free(root_); }

bool MarkdownTree::opens_with_title() const {
  // Only the very first block counts: an empty chapter, a level-two heading or a paragraph before
  // the title all give false.
  cmark_node* first = cmark_node_first_child(root_);
  return first && cmark_node_get_type(first) == CMARK_NODE_HEADING &&
         cmark_node_get_heading_level(first) == 1;
}

std::string xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  for (size_t at = 0; at < text.size();) {
    unsigned char lead = byte(at);
    if (lead < 0x80) {
      // Tab, newline and carriage return are the only control characters below 0x20 that XML 1.0
      // allows; the others are dropped without a replacement.
      if (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') out += static_cast<char>(lead);
      ++at;
      continue;
    }
    // The lead byte's high bits give the length, and the mask keeps its payload. For C3 A9 the
    // length is 2, C3 & 1F is 3, and (3 << 6) | 29 is E9, the letter é. A stray continuation byte
    // gets length 0 and counts as invalid.
    size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length ? lead & (0x7F >> length) : 0;
    bool valid = length && at + length <= text.size();
    for (size_t i = 1; valid && i < length; ++i) {
      valid = (byte(at + i) & 0xC0) == 0x80;
      code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates, the two non-characters XML forbids and values past U+10FFFF.
    constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kMinimum[length] && !(code >= 0xD800 && code <= 0xDFFF) &&
            code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
    if (valid) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte, not by the claimed length, so a valid character right after a broken
      // sequence is kept. A sequence cut short after two bytes gives two replacement characters.
      ++at;
    }
  }
  return out;
}

std::string inline_text(cmark_node* node) {
  std::string out;
  cmark_iter* iter = cmark_iter_new(node);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* current = cmark_iter_get_node(iter);
    switch (cmark_node_get_type(current)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
        if (const char* literal = cmark_node_get_literal(current)) out += literal;
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        // A break becomes a space so that the words on either side do not run together.
        out += ' ';
        break;
      default:
        break;
    }
  }
  cmark_iter_free(iter);
  return out;
}

bool is_outside_link(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://") || starts("mailto:");
}

std::string safe_url(std::string_view url) {
  // The percent sign is allowed, so an address that is already encoded keeps its "%20" and is not
  // encoded twice. Other bytes are written in hex one by one: a space becomes "%20" and é becomes
  // "%C3%A9".
  constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
  std::string out;
  for (char c : xml_text(url)) {
    auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) && byte < 0x80) out += c;
    else if (kAllowed.find(c) != std::string_view::npos) out += c;
    else out += fmt::format("%{:02X}", byte);
  }
  return out;
}

}  // namespace tessaly::exports
