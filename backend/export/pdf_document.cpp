/*
 * Lays a book out as PDF pages and returns the bytes. pdf_bytes() picks the measurements for the
 * trim, then drives one PageWriter through front matter, chapters and finish(), in that order.
 * Chapters arrive as blocks; look() gives each its style and set() draws it line by line, moving
 * y_ down and turning the page when a line would cross the bottom margin. Cairo streams its output
 * into bytes_, which holds the complete file only after finish().
 */
#include "export/pdf_document.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <stdexcept>

#include <fmt/core.h>

#include "core/clock.hpp"
#include "core/system_language.hpp"
#include "core/text.hpp"
#include "documents/word_count.hpp"
#include "export/docx_body.hpp"
#include "export/markdown_tree.hpp"
#include "export/pdf_blocks.hpp"

namespace tessaly::exports {
namespace {

constexpr double kInch = 72;

/// A page and how text sits on it, in points.
struct Geometry {
  double width, height;
  double inner, outer, top, bottom;
  double font_size, leading;
  bool manuscript;
};

// The values follow the field order of Geometry. Trade has 648 - 54 - 57.6 = 536.4 points between
// its top and bottom margins, room for 35 lines at a leading of 15; letter has 648, which is 27
// lines at 24.
Geometry geometry(PdfTrim trim) {
  switch (trim) {
    case PdfTrim::digest: return {5.5 * kInch, 8.5 * kInch, 0.75 * kInch, 0.5 * kInch, 0.7 * kInch, 0.75 * kInch, 10.5, 14, false};
    case PdfTrim::trade: return {6 * kInch, 9 * kInch, 0.8 * kInch, 0.6 * kInch, 0.75 * kInch, 0.8 * kInch, 11, 15, false};
    case PdfTrim::a5: return {419.53, 595.28, 0.75 * kInch, 0.55 * kInch, 0.7 * kInch, 0.75 * kInch, 10.5, 14, false};
    case PdfTrim::letter: return {8.5 * kInch, 11 * kInch, kInch, kInch, kInch, kInch, 12, 24, true};
    case PdfTrim::a4: return {595.28, 841.89, kInch, kInch, kInch, kInch, 12, 24, true};
  }
  return geometry(PdfTrim::trade);
}

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* object) const { Free(object); }
};
using Surface = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;
void unref(void* object) { g_object_unref(object); }
template <typename T>
using Owned = std::unique_ptr<T, Deleter<void, unref>>;  // a GObject
using Layout = Owned<PangoLayout>;
using Font = std::unique_ptr<PangoFontDescription, Deleter<PangoFontDescription, pango_font_description_free>>;

// Cairo hands over the file in pieces; `closure` is the writer's bytes_, so a PageWriter must stay
// at one address while its surface lives.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Font font(const char* family, double size, PangoStyle style = PANGO_STYLE_NORMAL) {
  Font description(pango_font_description_new());
  pango_font_description_set_family(description.get(), family);
  // An absolute size is in device units, here points, times PANGO_SCALE: 11 becomes 11264. A plain
  // size would also be scaled by the context's resolution.
  pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);
  pango_font_description_set_style(description.get(), style);
  return description;
}

/// How a block is set: its font, alignment, margins and the space around it.
struct BlockLook {
  double size_factor = 1;
  PangoAlignment align = PANGO_ALIGN_LEFT;
  bool justify = false, bold = false, mono = false;
  double left = 0, right = 0, first_indent = 0, hang = 0;
  double before = 0, after = 0;  // in lines
};

/// Draws the book page by page; `y` is the top of the next line on the current page.
class PageWriter {
 public:
  PageWriter(const Book& book, const Geometry& page) : book_(book), page_(page) {
    surface_.reset(cairo_pdf_surface_create_for_stream(append_bytes, &bytes_, page.width, page.height));
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE, book.title.c_str());
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_AUTHOR, book.author.byline().c_str());
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "Tessaly");
    cr_.reset(cairo_create(surface_.get()));
    pango_.reset(pango_cairo_create_context(cr_.get()));
    // The language picks line-breaking rules and hyphenation where Pango knows them.
    pango_context_set_language(context(), pango_language_from_string(core::language_tag(book.language).c_str()));
  }

  void front_matter() {
    if (page_.manuscript) return manuscript_title_page();
    start_page(false);
    y_ = page_.height / 3;
    set(markup_text(book_.title), {.size_factor = 2.2, .align = PANGO_ALIGN_CENTER, .after = 1.5});
    if (!book_.author.byline().empty())
      set(markup_text(book_.author.byline()), {.size_factor = 1.3, .align = PANGO_ALIGN_CENTER});
    start_page(false);  // the copyright page: its lines at the foot
    std::time_t seconds = std::chrono::system_clock::to_time_t(core::now());
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    std::string holder = book_.author.byline().empty() ? "" : " " + book_.author.byline();
    // Starts three lines above the bottom margin, two for the notice and one to spare: on trade,
    // 648 - 57.6 - 45 = 545.4 points.
    y_ = page_.height - page_.bottom - 3 * page_.leading;
    set(markup_text(fmt::format("Copyright \u00A9 {}{}", utc.tm_year + 1900, holder)), {.size_factor = 0.85});
    set("All rights reserved.", {.size_factor = 0.85});
  }

  void chapter(const BookChapter& chapter) {
    std::vector<PdfBlock> blocks = pdf_blocks(chapter);
    // The page is started first because the outline entry needs its number. Unnumbered pages count
    // too, so page_number_ always equals the page's position in the PDF, which is what Cairo's
    // "page=" target expects.
    start_page(true);
    std::string target = fmt::format("page={}", page_number_);
    cairo_pdf_surface_add_outline(surface_.get(), CAIRO_PDF_OUTLINE_ROOT, xml_text(chapter.title).c_str(),
                                  target.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
    // The chapter opens a third of the way down the text area: on trade, 54 + 536.4 / 3 = 232.8
    // points.
    y_ = page_.top + (page_.height - page_.top - page_.bottom) / 3;
    for (const PdfBlock& block : blocks) {
      bool scene_break = block.kind == PdfBlock::Kind::scene_break;
      set(scene_break ? (page_.manuscript ? "#" : "*\u2003*\u2003*") : block.markup, look(block));
    }
  }

  std::string finish() {
    // No later start_page() will emit the last page, so it is done here. The writer cannot be used
    // again afterwards.
    end_page();
    cr_.reset();
    // Finishing the surface writes what Cairo still holds, so the status is checked after it and
    // the bytes are taken last.
    cairo_surface_finish(surface_.get());
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("Cairo could not write the PDF");
    surface_.reset();
    return std::move(bytes_);
  }

 private:
  PangoContext* context() const { return pango_.get(); }
  // The same on left and right pages, so a paragraph broken into lines before a page turn still
  // fits after it.
  double text_width() const { return page_.width - page_.inner - page_.outer; }
  /// Odd pages are right-hand pages: the wider margin is the one at the spine.
  double left_margin() const { return page_number_ % 2 ? page_.inner : page_.outer; }

  /// A name and contact top left, the length top right, title and byline halfway down.
  void manuscript_title_page() {
    start_page(false);
    size_t words = 0;
    for (const auto& chapter : book_.chapters) words += documents::count_words(chapter.markdown);
    double top = y_;
    const std::string& name = book_.author.name.empty() ? book_.author.byline() : book_.author.name;
    set(markup_text(name), {.after = 0});
    std::string_view contact = book_.author.contact;
    for (size_t start = 0; start < contact.size();) {
      size_t end = std::min(contact.find('\n', start), contact.size());
      if (auto line = core::trim_view(contact.substr(start, end - start)); !line.empty())
        set(markup_text(line), {});
      start = end + 1;
    }
    y_ = top;
    set(markup_text(approximate_words(words)), {.align = PANGO_ALIGN_RIGHT});
    y_ = page_.height / 2 - page_.leading;
    set(markup_text(book_.title), {.align = PANGO_ALIGN_CENTER});
    if (!book_.author.byline().empty()) set(markup_text("by " + book_.author.byline()), {.align = PANGO_ALIGN_CENTER});
  }

  BlockLook look(const PdfBlock& block) const {
    bool book = !page_.manuscript;
    double indent = page_.manuscript ? 0.5 * kInch : 1.5 * page_.font_size;
    // Nesting beyond six levels adds no more indent: on trade a level is 19.8 points, so a
    // quotation loses at most 118.8 on each side and keeps 93.6 of the 331.2 point width.
    double step = 1.8 * page_.font_size * std::min(block.depth, 6);
    switch (block.kind) {
      case PdfBlock::Kind::title:
        return {.size_factor = book ? 1.6 : 1, .align = PANGO_ALIGN_CENTER, .after = 2};
      case PdfBlock::Kind::heading:
        return {.size_factor = book ? 1.15 : 1, .bold = true, .before = 1, .after = 0.5};
      case PdfBlock::Kind::paragraph:
        return {.justify = book, .first_indent = block.indented || page_.manuscript ? indent : 0};
      case PdfBlock::Kind::quote:
        return {.justify = book, .left = step, .right = step, .before = 0.25, .after = 0.25};
      case PdfBlock::Kind::item:
        return {.justify = book, .left = step, .hang = 1.4 * page_.font_size};
      case PdfBlock::Kind::code:
        return {.size_factor = 0.85, .mono = true, .left = step + page_.font_size, .before = 0.25, .after = 0.25};
      case PdfBlock::Kind::scene_break:
        return {.align = PANGO_ALIGN_CENTER, .before = 0.5, .after = 0.5};
    }
    return {};
  }

  /// Sets `markup` in the look asked for, line by line, turning the page when a line would not fit.
  void set(const std::string& markup, const BlockLook& look) {
    Layout layout(pango_layout_new(context()));
    PangoLayout* l = layout.get();
    Font description = font(look.mono ? "DejaVu Sans Mono" : "DejaVu Serif", page_.font_size * look.size_factor);
    if (look.bold) pango_font_description_set_weight(description.get(), PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(l, description.get());
    double width = text_width() - look.left - look.right;
    // The floor of 36 points keeps the width positive, since Pango reads -1 as no wrapping at all.
    pango_layout_set_width(l, static_cast<int>(std::max(width, 36.0) * PANGO_SCALE));
    pango_layout_set_wrap(l, look.mono ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(l, look.align);
    pango_layout_set_justify(l, look.justify);
    // A negative indent in Pango moves all lines but a paragraph's first to the right: with a hang
    // of 15.4, the bullet stays at `left` and later lines start 15.4 points further in.
    pango_layout_set_indent(l, static_cast<int>((look.hang > 0 ? -look.hang : look.first_indent) * PANGO_SCALE));
    if (look.hang > 0) {
      // The bullet hangs in the margin of the item's own lines; the text starts at the tab.
      PangoTabArray* tabs = pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, static_cast<int>(look.hang));
      pango_layout_set_tabs(l, tabs);
      pango_tab_array_free(tabs);
    }
    pango_layout_set_markup(l, markup.c_str(), static_cast<int>(markup.size()));

    // Larger text gets a proportionally larger pitch (a factor of 2.2 at a leading of 15 gives
    // 33), while smaller text keeps the full leading.
    double line_pitch = page_.leading * (look.size_factor > 1 ? look.size_factor : 1);
    if (y_ > page_.top) y_ += look.before * page_.leading;
    int lines = pango_layout_get_line_count(l);
    // A heading never ends a page alone: it goes over with the first lines after it.
    if (look.bold && y_ + line_pitch * (lines + 2) > bottom_edge()) start_page(true);
    // Lines are drawn one at a time so that a block can be split between pages. A layout has at
    // least one line, even for empty markup, so the body may run before the test.
    PangoLayoutIter* iter = pango_layout_get_iter(l);
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      double height = logical.height / double(PANGO_SCALE);
      double pitch = std::max(line_pitch, height);
      if (y_ + pitch > bottom_edge()) start_page(true);
      // Centres the line in its pitch, then goes down to the baseline, where Cairo draws: with a
      // pitch of 15, a height of 13 and a baseline 10 below the line's top, that is y_ + 11.
      double baseline = y_ + (pitch - height) / 2 + (pango_layout_iter_get_baseline(iter) - logical.y) / double(PANGO_SCALE);
      // left_margin() is read for each line because it changes when the page turns; logical.x
      // holds the offset from alignment and indent.
      double x = left_margin() + look.left + logical.x / double(PANGO_SCALE);
      cairo_move_to(cr_.get(), x, baseline);
      pango_cairo_show_layout_line(cr_.get(), line);
      y_ += pitch;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    y_ += look.after * page_.leading;
  }

  double bottom_edge() const { return page_.height - page_.bottom; }

  void start_page(bool numbered) {
    // Must come first: the outgoing page is closed with its own number, margin and numbered_ flag
    // before they change.
    end_page();
    ++page_number_;
    numbered_ = numbered;
    y_ = page_.top;
  }

  /// The page number at the foot (the manuscript's running header at the top instead).
  void end_page() {
    if (page_number_ == 0) return;
    if (numbered_) {
      Layout layout(pango_layout_new(context()));
      Font description = font("DejaVu Serif", page_.font_size * (page_.manuscript ? 1 : 0.85));
      pango_layout_set_font_description(layout.get(), description.get());
      pango_layout_set_width(layout.get(), static_cast<int>(text_width() * PANGO_SCALE));
      std::string text = std::to_string(page_number_);
      if (page_.manuscript) {
        std::string surname = book_.author.surname();
        text = (surname.empty() ? "" : surname + " / ") + short_title(book_.title) + " / " + text;
      }
      pango_layout_set_alignment(layout.get(), page_.manuscript ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_CENTER);
      // Set as plain text, so it is cleaned but not escaped; markup_text() here would print its
      // entities.
      pango_layout_set_text(layout.get(), xml_text(text).c_str(), -1);
      // This is the top of the line, not its baseline: 648 - 28.8 - 5.5 = 613.7 at the foot of a
      // trade page, 36 - 6 = 30 at the head of a manuscript page.
      double y = page_.manuscript ? page_.top / 2 - page_.font_size / 2 : page_.height - page_.bottom / 2 - page_.font_size / 2;
      cairo_move_to(cr_.get(), left_margin(), y);
      pango_cairo_show_layout(cr_.get(), layout.get());
    }
    cairo_show_page(cr_.get());
  }

  const Book& book_;
  Geometry page_;
  // Declared before the surface and so destroyed after it: Cairo may still write here while the
  // surface is torn down, as when an exception ends the book early.
  std::string bytes_;
  Surface surface_;
  Context cr_;
  Owned<PangoContext> pango_;
  double y_ = 0;
  int page_number_ = 0;
  bool numbered_ = false;
};

}  // namespace

std::string pdf_bytes(const Book& book, PdfTrim trim) {
  PageWriter writer(book, geometry(trim));
  writer.front_matter();
  for (const auto& chapter : book.chapters) writer.chapter(chapter);
  return writer.finish();
}

}  // namespace tessaly::exports
