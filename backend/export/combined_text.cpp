/*
 * Joins a book into one Markdown or plain-text string: title block, chapters, then extras. Both
 * forms build the same Markdown pieces, and the plain-text one converts each piece separately
 * before joining them.
 */
#include "export/combined_text.hpp"

#include "core/text.hpp"
#include "export/markdown_tree.hpp"
#include "export/plain_text.hpp"

namespace tessaly::exports {
namespace {

std::string title_block(const Book& book) {
  std::string block = "# " + book.title + "\n\n";
  // A description of nothing but blanks adds no paragraph.
  if (!core::trim_view(book.description).empty())
    block += std::string(core::trim_view(book.description)) + "\n\n";
  return block;
}

}  // namespace

std::string titled_chapter(const BookChapter& chapter) {
  std::string text(core::trim_view(chapter.markdown));
  if (!MarkdownTree(text).opens_with_title()) text = "# " + chapter.title + "\n\n" + text;
  return text + "\n";
}

std::string combined_markdown(const Book& book, std::string_view extras_markdown) {
  std::string out = title_block(book);
  // The added newline leaves a blank line after each chapter; the loop below cuts the surplus at
  // the end to one newline.
  for (const auto& chapter : book.chapters) out += titled_chapter(chapter) + "\n";
  if (!extras_markdown.empty()) out += std::string(extras_markdown);
  while (out.ends_with("\n\n")) out.pop_back();
  return out;
}

std::string combined_text(const Book& book, std::string_view extras_markdown) {
  std::string out = markdown_to_text(title_block(book));
  // Two blank lines or more set chapters apart, since plain text has no heading marks.
  for (const auto& chapter : book.chapters) out += "\n\n\n" + markdown_to_text(titled_chapter(chapter));
  if (!extras_markdown.empty()) out += "\n\n\n" + markdown_to_text(extras_markdown);
  return out + "\n";
}

}  // namespace tessaly::exports
