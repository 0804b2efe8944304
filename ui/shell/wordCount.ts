/** Word counting for the header: runs of white space separate words. */

export function countWords(text: string): number {
  const trimmed = text.trim();
  return trimmed ? trimmed.split(/\s+/).length : 0;
}

/** "1 word", "12,345 words" (the locale's digit grouping). */
export function wordCountText(count: number, locale?: string): string {
  return `${count.toLocaleString(locale)} ${count === 1 ? 'word' : 'words'}`;
}
