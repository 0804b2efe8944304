/*
 * Builds the XML parts of a Word document from a book: the body, its relations, the list numbering
 * and, for a manuscript, the page header. BodyWriter walks each chapter's Markdown tree and
 * appends paragraphs and runs, remembering between nodes which formatting, list and page break
 * apply. Links and ordered lists are gathered during that walk, so their parts can only be written
 * by finish, after the last chapter. Ids tie the parts together and must agree: numbering ids,
 * relation ids and bookmark names are each used in two places.
 */
#include "export/docx_body.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "core/text.hpp"
#include "documents/word_count.hpp"
#include "export/markdown_tree.hpp"
#include "export/xml_out.hpp"

namespace tessaly::exports {
namespace {

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr int kBulletNum = 1;  // the one numbering all bullet lists share
// In twentieths of a point, so 720 is half an inch.
constexpr int kIndentStep = 720;

/// The numbering part: a bullet and a decimal definition of nine levels each, the shared bullet
/// numbering, and one numbering per ordered list so that each starts afresh.
std::string numbering_xml(const std::vector<std::pair<int, int>>& ordered) {  // level, start
  pugi::xml_document document;
  declare(document, true);
  pugi::xml_node root = document.append_child("w:numbering");
  root.append_attribute("xmlns:w") = kWordNs;
  // Definition 0 is the bullet, 1 the decimal. The format wants the definitions ahead of the
  // numberings that refer to them, so this loop runs before add_num.
  for (int abstract = 0; abstract < 2; ++abstract) {
    pugi::xml_node definition = root.append_child("w:abstractNum");
    definition.append_attribute("w:abstractNumId") = abstract;
    // Word allows nine levels, 0 to 8, which is why deeper lists are clamped to 8 where levels are
    // used.
    for (int level = 0; level < 9; ++level) {
      pugi::xml_node lvl = definition.append_child("w:lvl");
      lvl.append_attribute("w:ilvl") = level;
      lvl.append_child("w:start").append_attribute("w:val") = 1;
      lvl.append_child("w:numFmt").append_attribute("w:val") = abstract ? "decimal" : "bullet";
      // "%1." is a placeholder Word replaces with the current number of level one, "%2." with that
      // of level two.
      std::string text = abstract ? "%" + std::to_string(level + 1) + "." : "\xE2\x80\xA2";
      lvl.append_child("w:lvlText").append_attribute("w:val") = text.c_str();
      lvl.append_child("w:lvlJc").append_attribute("w:val") = "left";
      pugi::xml_node indent = lvl.append_child("w:pPr").append_child("w:ind");
      indent.append_attribute("w:left") = kIndentStep * (level + 1);
      indent.append_attribute("w:hanging") = 360;
    }
  }
  auto add_num = [&](int id, int abstract) {
    pugi::xml_node num = root.append_child("w:num");
    num.append_attribute("w:numId") = id;
    num.append_child("w:abstractNumId").append_attribute("w:val") = abstract;
    return num;
  };
  add_num(kBulletNum, 0);
  for (size_t i = 0; i < ordered.size(); ++i) {
    // The first ordered list gets id 2, the second 3, right after the shared bullet id. enter_list
    // works out the same ids from the size of the list, so the two formulas must change together.
    pugi::xml_node override = add_num(kBulletNum + 1 + static_cast<int>(i), 1).append_child("w:lvlOverride");
    override.append_attribute("w:ilvl") = ordered[i].first;
    override.append_child("w:startOverride").append_attribute("w:val") = ordered[i].second;
  }
  return to_text(document);
}

// Writes the document in call order: front matter first, then each chapter, then finish once. The
// flags it keeps describe what the next paragraph or run needs, so reordering calls changes the
// output.
class BodyWriter {
 public:
  explicit BodyWriter(DocxStyle style) : manuscript_(style == DocxStyle::manuscript) {
    declare(document_, true);
    pugi::xml_node root = document_.append_child("w:document");
    root.append_attribute("xmlns:w") = kWordNs;
    root.append_attribute("xmlns:r") = kRelNs;
    body_ = root.append_child("w:body");
  }

  void title_page(const Book& book) {
    add_run(paragraph("Title"), book.title);
    std::string description(core::trim_view(book.description));
    if (!description.empty()) add_run(paragraph("Subtitle"), description);
  }

  /// Name and contact top left, the length top right, title and byline in the middle.
  void manuscript_title_page(const Book& book) {
    size_t words = 0;
    for (const auto& chapter : book.chapters) words += documents::count_words(chapter.markdown);
    pugi::xml_node first = paragraph("Contact");
    // The contact block shows the author's own name, and the pen name only when there is no other.
    add_run(first, book.author.name.empty() ? book.author.byline() : book.author.name);
    first.append_child("w:r").append_child("w:tab");
    add_run(first, approximate_words(words));
    std::string_view contact = book.author.contact;
    for (size_t start = 0; start < contact.size();) {
      // The last line may lack a newline; the minimum then ends it at the text's end and start
      // moves past it, which stops the loop. Blank lines are skipped.
      size_t end = std::min(contact.find('\n', start), contact.size());
      if (auto line = core::trim_view(contact.substr(start, end - start)); !line.empty())
        add_run(paragraph("Contact"), line);
      start = end + 1;
    }
    add_run(paragraph("Title"), book.title);
    if (!book.author.byline().empty()) add_run(paragraph("Subtitle"), "by " + book.author.byline());
  }

  /// "Surname / SHORT TITLE / 2": the page number is a field Word and LibreOffice fill in.
  std::string header(const Book& book) const {
    pugi::xml_document document;
    declare(document, true);
    pugi::xml_node root = document.append_child("w:hdr");
    root.append_attribute("xmlns:w") = kWordNs;
    pugi::xml_node line = root.append_child("w:p");
    line.append_child("w:pPr").append_child("w:pStyle").append_attribute("w:val") = "Header";
    std::string surname = book.author.surname();
    add_plain_run(line, (surname.empty() ? "" : surname + " / ") + short_title(book.title) + " / ");
    // A Word field is a sequence of marks: begin, instruction, separate, the text to show until it
    // is updated, end. The stored "2" fits the first page that has a header, as the title page has
    // none.
    field_char(line, "begin");
    pugi::xml_node instruction = line.append_child("w:r").append_child("w:instrText");
    instruction.append_attribute("xml:space") = "preserve";
    instruction.text().set(" PAGE ");
    field_char(line, "separate");
    add_plain_run(line, "2");
    field_char(line, "end");
    return to_text(document);
  }

  void contents(const Book& book) {
    // Makes the heading below start a new page; paragraph uses the flag up.
    page_break_ = true;
    add_run(paragraph("TOCHeading"), "Contents");
    for (size_t i = 0; i < book.chapters.size(); ++i) {
      pugi::xml_node entry = paragraph("TOC1");
      // The field opens in the first entry and closes in a paragraph after the last, so the
      // ready-made links are its result until Word updates it. It needs at least one chapter to
      // open, which gather_book ensures by refusing an empty book.
      if (i == 0) {
        field_char(entry, "begin");
        pugi::xml_node instruction = entry.append_child("w:r").append_child("w:instrText");
        instruction.append_attribute("xml:space") = "preserve";
        // Collects level-one headings only, as links, without page numbers in web view, and also
        // honours outline levels.
        instruction.text().set(" TOC \\o \"1-1\" \\h \\z \\u ");
        field_char(entry, "separate");
      }
      pugi::xml_node link = entry.append_child("w:hyperlink");
      // The anchor is worked out from the chapter's index, and start_heading gives its bookmark
      // the same name from the same index.
      link.append_attribute("w:anchor") = bookmark_name(i).c_str();
      link.append_attribute("w:history") = 1;
      add_run(link, book.chapters[i].title);
    }
    field_char(paragraph("TOC1"), "end");
  }

  void chapter(const BookChapter& chapter, size_t index) {
    MarkdownTree tree(chapter.markdown);
    page_break_ = true;
    // Set anew for every chapter, so nothing left by the previous one affects the opening. The
    // page break waits for the first paragraph written, whichever kind it is.
    first_in_flow_ = true;
    chapter_index_ = index;
    title_pending_ = true;
    // Without a title in the text one is written here, through start_heading, so it takes the page
    // break and carries the bookmark the contents entry links to.
    if (!tree.opens_with_title()) {
      start_heading(1);
      add_run(paragraph_, chapter.title);
      end_paragraph();
    }
    tree.walk([&](cmark_node* node, bool entering) { visit(node, entering); });
  }

  DocxBody finish(const Book& book) {
    // The section's properties must be the last child of the body, so nothing may be appended to
    // the body after this.
    pugi::xml_node section = body_.append_child("w:sectPr");
    if (manuscript_) {
      pugi::xml_node reference = section.append_child("w:headerReference");
      // The relation id has to match the one relations writes for the header part.
      reference.append_attribute("w:type") = "default";
      reference.append_attribute("r:id") = "rIdHeader";
    }
    pugi::xml_node size = section.append_child("w:pgSz");
    // US Letter, 8.5 by 11 inches at 1440 units an inch, with margins of one inch.
    size.append_attribute("w:w") = 12240;
    size.append_attribute("w:h") = 15840;
    pugi::xml_node margins = section.append_child("w:pgMar");
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"}) margins.append_attribute(side) = 1440;
    for (const char* edge : {"w:header", "w:footer"}) margins.append_attribute(edge) = 720;
    margins.append_attribute("w:gutter") = 0;
    if (manuscript_) section.append_child("w:titlePg");  // no header on the title page
    // The numbering and the relations are written only now, when every list and link has been met.
    return {to_text(document_), relations(), numbering_xml(ordered_lists_), manuscript_ ? header(book) : ""};
  }

 private:
  // The list's nesting level is not stored, since its position in lists_ gives it.
  struct List {
    int num_id;
  };

  // Chapter 0 becomes "_TocChapter1". Word treats bookmarks that begin with an underscore as
  // hidden.
  static std::string bookmark_name(size_t chapter) { return "_TocChapter" + std::to_string(chapter + 1); }

  void visit(cmark_node* node, bool entering) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_PARAGRAPH:
        entering ? start_text_paragraph() : end_paragraph();
        break;
      case CMARK_NODE_HEADING:
        if (entering) start_heading(cmark_node_get_heading_level(node));
        else end_paragraph();
        break;
      case CMARK_NODE_BLOCK_QUOTE:
        // Containers are visited twice, on entering and on leaving, so counters go up and down in
        // pairs and nested quotes or emphasis end at the right place. Leaves such as text and code
        // are visited once.
        quote_depth_ += entering ? 1 : -1;
        break;
      case CMARK_NODE_LIST:
        entering ? enter_list(node) : lists_.pop_back();
        break;
      case CMARK_NODE_ITEM:
        // Only marks that the item's next paragraph takes the bullet or number;
        // start_text_paragraph clears it.
        if (entering) number_next_ = true;
        break;
      case CMARK_NODE_CODE_BLOCK:
        code_block(cmark_node_get_literal(node));
        break;
      case CMARK_NODE_THEMATIC_BREAK:
        scene_break();
        break;
      case CMARK_NODE_TEXT:
        add_run(run_parent_, cmark_node_get_literal(node));
        break;
      case CMARK_NODE_CODE:
        add_run(run_parent_, cmark_node_get_literal(node), "VerbatimChar");
        break;
      case CMARK_NODE_SOFTBREAK:
        // A line break in the source is only a space in the book; without it the words on both
        // sides would run together.
        add_run(run_parent_, " ");
        break;
      case CMARK_NODE_LINEBREAK:
        run_parent_.append_child("w:r").append_child("w:br");
        break;
      case CMARK_NODE_EMPH:
        emphasis_ += entering ? 1 : -1;
        break;
      case CMARK_NODE_STRONG:
        strong_ += entering ? 1 : -1;
        break;
      case CMARK_NODE_LINK:
        link(node, entering);
        break;
      default:  // images keep their alt text
        break;
    }
  }

  /// A new paragraph of `style`, taking a pending page break.
  pugi::xml_node paragraph(const char* style) {
    paragraph_ = body_.append_child("w:p");
    run_parent_ = paragraph_;
    properties_ = paragraph_.append_child("w:pPr");
    // The format fixes the order of these properties: style, page break, then the numbering or
    // indent that start_text_paragraph adds.
    properties_.append_child("w:pStyle").append_attribute("w:val") = style;
    if (page_break_) properties_.append_child("w:pageBreakBefore");
    page_break_ = false;
    return paragraph_;
  }

  void end_paragraph() {
    // Closes the bookmark with the id it was opened with, so that it spans exactly the heading's
    // text.
    if (bookmark_open_) {
      paragraph_.append_child("w:bookmarkEnd").append_attribute("w:id") = static_cast<int>(chapter_index_);
      bookmark_open_ = false;
    }
  }

  /// A heading paragraph; the chapter's first level-one heading is where its contents entry links.
  void start_heading(int level) {
    paragraph(("Heading" + std::to_string(level)).c_str());
    first_in_flow_ = true;
    // Word needs bookmark names to be unique, so a later level-one heading in the same chapter
    // must not open another. Clearing the flag below after the first heading ensures that.
    if (title_pending_ && level == 1) {
      pugi::xml_node start = paragraph_.append_child("w:bookmarkStart");
      start.append_attribute("w:id") = static_cast<int>(chapter_index_);
      start.append_attribute("w:name") = bookmark_name(chapter_index_).c_str();
      bookmark_open_ = true;
    }
    title_pending_ = false;
  }

  void start_text_paragraph() {
    int depth = static_cast<int>(lists_.size()) + quote_depth_;
    // The order decides: a quote inside a list looks like a list paragraph, and only plain text
    // distinguishes the first paragraph from the following ones.
    const char* style = !lists_.empty()    ? "ListParagraph"
                        : quote_depth_ > 0 ? "BlockText"
                        : first_in_flow_   ? "FirstParagraph"
                                           : "BodyText";
    paragraph(style);
    first_in_flow_ = false;
    // The first paragraph of an item carries the mark and takes its indent from the numbering.
    // Later paragraphs of the item are indented only: inside two lists and a quote the depth is 3,
    // so 2160 units.
    if (!lists_.empty() && number_next_) {
      pugi::xml_node numbering = properties_.append_child("w:numPr");
      numbering.append_child("w:ilvl").append_attribute("w:val") = std::min(static_cast<int>(lists_.size()) - 1, 8);
      numbering.append_child("w:numId").append_attribute("w:val") = lists_.back().num_id;
      number_next_ = false;
    } else if (depth > 0) {
      properties_.append_child("w:ind").append_attribute("w:left") = kIndentStep * depth;
    }
  }

  void enter_list(cmark_node* list) {
    int level = static_cast<int>(lists_.size());
    if (cmark_node_get_list_type(list) == CMARK_ORDERED_LIST) {
      // The level is the number of lists already open, taken before this one is pushed. The start
      // value is kept so that a list beginning at 5 does so in Word too.
      ordered_lists_.emplace_back(std::min(level, 8), cmark_node_get_list_start(list));
      // The size already includes the list just added, so the first ordered list gets 2. Every
      // bullet list shares id 1, as bullets have nothing to count.
      lists_.push_back({kBulletNum + static_cast<int>(ordered_lists_.size())});
    } else {
      lists_.push_back({kBulletNum});
    }
  }

  void code_block(const char* literal) {
    paragraph("SourceCode");
    std::string_view text = literal ? literal : "";
    // The block's text ends with a newline, which would otherwise show as an empty last line.
    if (text.ends_with('\n')) text.remove_suffix(1);
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      // Lines are separated by breaks inside one paragraph, so the block keeps a single style. The
      // first line, at start 0, gets none.
      if (start) paragraph_.append_child("w:r").append_child("w:br");
      add_run(paragraph_, text.substr(start, end - start));
      start = end + 1;
    }
    first_in_flow_ = false;
  }

  void scene_break() {
    add_run(paragraph("SceneBreak"), manuscript_ ? "#" : "* * *");
    // Text after a scene break is styled as an opening paragraph again.
    first_in_flow_ = true;
  }

  void link(cmark_node* node, bool entering) {
    const char* url = cmark_node_get_url(node);
    // Other links leave run_parent_ alone, on entering and on leaving, so their words appear as
    // ordinary text.
    if (!url || !is_outside_link(url)) return;
    if (!entering) {
      run_parent_ = paragraph_;
      return;
    }
    std::string target = safe_url(url);
    // A URL used twice keeps its first id and gets one relation. New ids stay unique because
    // entries are never removed, so the size only grows.
    auto [it, added] = links_.try_emplace(target, "rIdLink" + std::to_string(links_.size() + 1));
    run_parent_ = paragraph_.append_child("w:hyperlink");
    run_parent_.append_attribute("r:id") = it->second.c_str();
  }

  /// Runs of `text` in the current formatting; tabs become tab marks.
  void add_run(pugi::xml_node parent, std::string_view text, const char* char_style = nullptr) {
    std::string clean = xml_text(text);
    if (clean.empty()) return;
    pugi::xml_node run = parent.append_child("w:r");
    // The parent's name tells whether this is link text, which also covers the entries in the
    // contents.
    bool in_link = std::string_view(parent.name()) == "w:hyperlink";
    if (char_style || in_link || strong_ > 0 || emphasis_ > 0) {
      pugi::xml_node format = run.append_child("w:rPr");
      // A run can have one character style, so code inside a link gets the code style. The style
      // comes before bold and italic, as the format orders them.
      if (char_style || in_link)
        format.append_child("w:rStyle").append_attribute("w:val") = char_style ? char_style : "Hyperlink";
      if (strong_ > 0) format.append_child("w:b");
      if (emphasis_ > 0) format.append_child("w:i");
    }
    size_t start = 0;
    // "a\tb" becomes a text, a tab mark and a second text in one run. Empty pieces are left out,
    // so neighbouring tabs give only tab marks.
    for (size_t tab = clean.find('\t'); start <= clean.size(); tab = clean.find('\t', start)) {
      size_t end = tab == std::string::npos ? clean.size() : tab;
      if (end > start) {
        pugi::xml_node piece = run.append_child("w:t");
        // Without this, Word drops spaces at the ends of a piece, and words split across runs
        // would join.
        piece.append_attribute("xml:space") = "preserve";
        piece.text().set(clean.substr(start, end - start).c_str());
      }
      if (tab == std::string::npos) break;
      run.append_child("w:tab");
      start = tab + 1;
    }
  }

  // Ignores the writer's current emphasis and link state, so the header can be built from a const
  // method after the chapters.
  static void add_plain_run(pugi::xml_node parent, const std::string& text) {
    pugi::xml_node piece = parent.append_child("w:r").append_child("w:t");
    piece.append_attribute("xml:space") = "preserve";
    piece.text().set(xml_text(text).c_str());
  }

  static void field_char(pugi::xml_node paragraph, const char* type) {
    paragraph.append_child("w:r").append_child("w:fldChar").append_attribute("w:fldCharType") = type;
  }

  std::string relations() const {
    pugi::xml_document document;
    declare(document, true);
    pugi::xml_node root = document.append_child("Relationships");
    root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
    auto add = [&](const std::string& id, const char* type, const std::string& target) {
      pugi::xml_node relation = root.append_child("Relationship");
      relation.append_attribute("Id") = id.c_str();
      relation.append_attribute("Type") =
          (std::string("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") + type).c_str();
      relation.append_attribute("Target") = target.c_str();
      return relation;
    };
    add("rIdStyles", "styles", "styles.xml");
    add("rIdNumbering", "numbering", "numbering.xml");
    add("rIdSettings", "settings", "settings.xml");
    if (manuscript_) add("rIdHeader", "header", "header1.xml");
    // External marks the target as an address; without it Word would look for a part of that name
    // in the package.
    for (const auto& [url, id] : links_) add(id, "hyperlink", url).append_attribute("TargetMode") = "External";
    return to_text(document);
  }

  pugi::xml_document document_;
  // These are handles into document_, not copies, so they stay valid only as long as it does.
  // run_parent_ is the paragraph, or the hyperlink while inside one.
  pugi::xml_node body_, paragraph_, properties_, run_parent_;
  std::vector<List> lists_;
  std::vector<std::pair<int, int>> ordered_lists_;
  std::map<std::string, std::string> links_;  // url → relation id
  int quote_depth_ = 0, emphasis_ = 0, strong_ = 0;
  size_t chapter_index_ = 0;
  bool page_break_ = false, first_in_flow_ = true, number_next_ = false;
  bool title_pending_ = false, bookmark_open_ = false;
  bool manuscript_;
};

}  // namespace

// A manuscript gets no table of contents. The index passed to chapter must be the one contents
// used, since the bookmark names depend on it.
DocxBody docx_body(const Book& book, DocxStyle style) {
  BodyWriter writer(style);
  if (style == DocxStyle::manuscript) {
    writer.manuscript_title_page(book);
  } else {
    writer.title_page(book);
    writer.contents(book);
  }
  for (size_t i = 0; i < book.chapters.size(); ++i) writer.chapter(book.chapters[i], i);
  return writer.finish(book);
}

std::string approximate_words(size_t words) {
  size_t step = words >= 10000 ? 1000 : 100;
  // Adding half a step rounds to the nearest: 84,512 becomes 85,000 with a step of 1000, and 9,960
  // becomes 10,000 with a step of 100. The minimum of one step keeps 40 words from being shown as
  // zero.
  size_t rounded = std::max(step, (words + step / 2) / step * step);
  std::string digits = std::to_string(rounded);
  // Commas go in from the right, so the positions still to come are not shifted: 1235000 becomes
  // 1235,000, then 1,235,000.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return "about " + digits + " words";
}

std::string short_title(std::string_view title) {
  std::string upper;
  for (char c : core::trim_view(title)) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  constexpr size_t kLimit = 30;
  if (upper.size() <= kLimit) return upper;
  // The search may find a space at position 30 itself, so a title whose first 30 bytes end a word
  // keeps them in full. The limit counts bytes, so accented letters use up more than one.
  size_t cut = upper.rfind(' ', kLimit);
  if (cut == std::string::npos || cut == 0) {  // one long word: cut before a UTF-8 continuation byte
    cut = kLimit;
    while (cut > 0 && (static_cast<unsigned char>(upper[cut]) & 0xC0) == 0x80) --cut;
  }
  return upper.substr(0, cut);
}

}  // namespace tessaly::exports
