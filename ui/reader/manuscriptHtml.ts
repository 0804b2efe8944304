/** The whole manuscript as one HTML text: a block per chapter, its Markdown rendered safely. */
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

export function manuscriptToHtml(chapters: readonly ManuscriptChapter[]): string {
  return chapters
    .map((chapter, index) => {
      const first = index === 0 ? ' reader-chapter-first' : '';
      return `<section class="reader-chapter${first}" id="${escapeAttribute(chapterBlockId(chapter.filename))}">${renderBookMarkdown(chapter.content)}</section>`;
    })
    .join('');
}
