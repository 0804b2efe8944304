/** The manuscript as HTML: a block per chapter, its Markdown rendered safely. */
import { renderBookMarkdown } from '../editor';

export interface ManuscriptChapter {
  filename: string;
  title: string;
  content: string;
}

const escapeAttribute = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/** The id of a chapter's block ("chapter-" and its file name). */
export const chapterBlockId = (filename: string) => `chapter-${filename}`;

/** One HTML block per chapter, in order; the first block is marked as the first. */
export function manuscriptToHtml(chapters: readonly ManuscriptChapter[]): string[] {
  return chapters.map((chapter, index) => {
    const first = index === 0 ? ' reader-chapter-first' : '';
    return `<section class="reader-chapter${first}" id="${escapeAttribute(chapterBlockId(chapter.filename))}">${renderBookMarkdown(chapter.content)}</section>`;
  });
}

/**
 * How many chapters to lay out before the first spread is shown: at least one, and more while
 * they hold fewer than `characters` of text. The rest follows right after the first paint.
 */
export function firstChapters(chapters: readonly ManuscriptChapter[], characters = 60_000): number {
  let total = 0;
  let count = 0;
  while (count < chapters.length && (count === 0 || total < characters)) total += chapters[count++].content.length;
  return count;
}
