/*
 * Renders Markdown as plain text. The tree walk calls visit(), which collects inline text in
 * inline_ and, when a block ends, passes it to flush_block(), the one place that writes to out_.
 * containers_ holds the open quotes and list items, outermost first, and supplies the prefix of
 * each line; lists_ holds the counters for numbering. Characters that XML forbids are removed at
 * the end, over the whole result.
 */
#include "export/plain_text.hpp"

#include <vector>

#include "export/markdown_tree.hpp"

namespace tessaly::exports {
namespace {

constexpr size_t kPageWidth = 72;

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so "café" is 5 bytes but 4
// wide.
size_t display_width(std::string_view text) {
  size_t width = 0;
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

struct Container {
  bool quote = false;
  std::string marker;  // a list item's "- " or "3. ", used on its first line
  bool marker_used = false;
  bool tight = false;  // the item belongs to a tight list
};

class TextRenderer {
 public:
  std::string render(const MarkdownTree& tree) {
    tree.walk([&](cmark_node* node, bool entering) { visit(node, entering); });
    return std::move(out_);
  }

 private:
  void visit(cmark_node* node, bool entering) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_BLOCK_QUOTE:
        entering ? containers_.push_back({true, "", false, false}) : containers_.pop_back();
        break;
      case CMARK_NODE_LIST:
        if (entering) lists_.push_back(cmark_node_get_list_start(node));
        else lists_.pop_back();
        break;
      case CMARK_NODE_ITEM:
        if (entering) enter_item(node);
        else containers_.pop_back();
        break;
      case CMARK_NODE_PARAGRAPH:
        if (!entering) flush_block(std::move(inline_));
        break;
      case CMARK_NODE_HEADING:
        if (!entering) heading(cmark_node_get_heading_level(node));
        break;
      case CMARK_NODE_CODE_BLOCK:
        code_block(cmark_node_get_literal(node));
        break;
      case CMARK_NODE_THEMATIC_BREAK:
        flush_block(centred("* * *"));
        break;
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
        inline_ += cmark_node_get_literal(node);
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        inline_ += '\n';
        break;
      case CMARK_NODE_LINK:
        if (entering) link_start_ = inline_.size();
        else link_end(cmark_node_get_url(node));
        break;
      default:  // emphasis and strong keep only their text
        break;
    }
  }

  void enter_item(cmark_node* item) {
    cmark_node* list = cmark_node_parent(item);
    std::string marker = "- ";
    if (cmark_node_get_list_type(list) == CMARK_ORDERED_LIST)
      marker = std::to_string(lists_.back()++) + ". ";
    containers_.push_back({false, marker, false, cmark_node_get_list_tight(list) != 0});
  }

  void link_end(const char* url) {
    std::string target = url ? url : "";
    // The target is added only when it differs from the link's text, so a link that shows its own
    // address does not print it twice.
    if (!target.empty() && inline_.compare(link_start_, std::string::npos, target) != 0)
      inline_ += " (" + target + ")";
  }

  void heading(int level) {
    std::string text = std::move(inline_);
    if (level <= 2) text += "\n" + std::string(display_width(text), level == 1 ? '=' : '-');
    flush_block(text);
  }

  void code_block(const char* literal) {
    std::string text;
    std::string_view rest = literal ? literal : "";
    if (rest.ends_with('\n')) rest.remove_suffix(1);
    // The `<=` lets an empty block still yield one line. For "a\nb" the lines start at 0 and 2,
    // and the loop ends at 4.
    for (size_t start = 0; start <= rest.size();) {
      size_t end = rest.find('\n', start);
      if (end == std::string_view::npos) end = rest.size();
      text += (start ? "\n    " : "    ") + std::string(rest.substr(start, end - start));
      start = end + 1;
    }
    flush_block(text);
  }

  /// Writes one block, each line behind the prefixes of the containers it sits in.
  void flush_block(std::string text) {
    // The caller may have moved from inline_, which leaves its content unspecified, so it is
    // cleared before the next block collects text.
    inline_.clear();
    if (!out_.empty()) {
      // Only the innermost container decides: a quote inside a tight item is still set off by a
      // blank line.
      bool tight = !containers_.empty() && !containers_.back().quote && containers_.back().tight;
      out_ += tight ? "\n" : "\n\n";
    }
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (start) out_ += '\n';
      // Inside an item marked "3. ", the first line gets the marker and later lines three spaces,
      // so nested text lines up; a quote adds four spaces to each line.
      for (auto& container : containers_) {
        if (container.quote) {
          out_ += "    ";
        } else if (!container.marker_used) {
          out_ += container.marker;
          container.marker_used = true;
        } else {
          out_ += std::string(container.marker.size(), ' ');
        }
      }
      out_.append(text, start, end - start);
      start = end + 1;
    }
  }

  std::string out_;
  std::string inline_;
  size_t link_start_ = 0;
  std::vector<Container> containers_;
  std::vector<int> lists_;  // the next number of each open list
};

}  // namespace

std::string markdown_to_text(std::string_view markdown) {
  MarkdownTree tree(markdown);
  return xml_text(TextRenderer().render(tree));
}

std::string centred(std::string_view text) {
  size_t width = display_width(text);
  // The test also keeps the unsigned subtraction from wrapping for text wider than the page; "* *
  // *" is 5 wide and gets (72 - 5) / 2 = 33 spaces.
  return std::string(width < kPageWidth ? (kPageWidth - width) / 2 : 0, ' ') + std::string(text);
}

}  // namespace tessaly::exports
