/** The header's word count. */
import { countWords } from '../kit/words';

let lastText = '';
let lastCount = 0;

/** `countWords` remembering the last text, for a header that re-renders far more often than it changes. */
export function cachedWordCount(text: string): number {
  if (text !== lastText) {
    lastText = text;
    lastCount = countWords(text);
  }
  return lastCount;
}

/** "1 word", "12,345 words" (the locale's digit grouping). */
export function wordCountText(count: number, locale?: string): string {
  return `${count.toLocaleString(locale)} ${count === 1 ? 'word' : 'words'}`;
}
