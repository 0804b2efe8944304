/**
 * What a word is, the same as the backend's count: a run of characters between spaces (the ones
 * `\s` matches, the non-breaking one too) that is not Markdown markup alone (`#`, `* * *`, `---`,
 * `>`, a list marker, loose emphasis marks). Counted in one scan, without building an array.
 */

/** The code units that `\s` matches in a regular expression. */
export function isSpace(code: number): boolean {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0xa0) return false;
  return (
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

const MARKUP = new Set('#*-_+>=~`|:\\'.split('').map((c) => c.charCodeAt(0)));

function markupOnly(text: string, start: number, end: number): boolean {
  for (let i = start; i < end; i++) if (!MARKUP.has(text.charCodeAt(i))) return false;
  return true;
}

/** "1." or "12)" opening a line: an ordered list's marker. */
function listNumber(text: string, start: number, end: number): boolean {
  const length = end - start;
  if (length < 2 || length > 10) return false;
  const last = text.charCodeAt(end - 1);
  if (last !== 0x2e && last !== 0x29) return false;
  for (let i = start; i < end - 1; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x30 || code > 0x39) return false;
  }
  return true;
}

/** The number of words in `text`. */
export function countWords(text: string): number {
  let count = 0;
  let lineStart = true;
  let i = 0;
  while (i < text.length) {
    while (i < text.length && isSpace(text.charCodeAt(i))) {
      const code = text.charCodeAt(i);
      if (code === 0x0a || code === 0x0d) lineStart = true;
      i++;
    }
    const start = i;
    while (i < text.length && !isSpace(text.charCodeAt(i))) i++;
    if (start === i) break;
    if (markupOnly(text, start, i) || (lineStart && listNumber(text, start, i))) continue;
    lineStart = false;
    count++;
  }
  return count;
}
