/**
 * The plain shapes of a document as the editor and the text commands see it: lines, selections,
 * edits, and the word under a position. No CodeMirror here.
 */

export interface SelectionInfo {
  from: number;
  to: number;
  empty: boolean;
}

export interface LineInfo {
  /** 1-based line number. */
  number: number;
  from: number;
  to: number;
  text: string;
}

/** One replacement, in positions of the document before the edit. */
export interface EditChange {
  from: number;
  to: number;
  insert: string;
}

/** One editing step: replacements, the selection after them, and issues that go with them. */
export interface TextEdit {
  /** Non-overlapping replacements, all in positions of the document before the edit. */
  changes: EditChange[];
  /** The selection after the edit, in positions of the new document; mapped when left out. */
  selection?: { anchor: number; head: number };
  /** Issues to take off the issue table in the same step (an accepted suggestion). */
  removeIssues?: string[];
}

export interface ScreenBox {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

export interface WordRange {
  from: number;
  to: number;
  text: string;
}

/** The read-only document operations that the formatting commands need. */
export interface DocumentReader {
  length(): number;
  sliceText(from: number, to: number): string;
  lineAt(pos: number): LineInfo;
  line(number: number): LineInfo;
}

export interface TextRange {
  from: number;
  to: number;
}

// Letters of any script with their accents, digits, and the marks inside words ("couldn’t", "well-known").
const WORD_CHAR = /^[\p{L}\p{M}\p{N}_'’-]$/u;
const WORD_EDGE = /^['’-]$/;

/** The character (a surrogate pair whole) that ends at `end`, or starts at `start`. */
function charBefore(text: string, end: number): string {
  const pair = end > 1 && /[\uDC00-\uDFFF]/.test(text[end - 1]) && /[\uD800-\uDBFF]/.test(text[end - 2]);
  return text.slice(pair ? end - 2 : end - 1, end);
}

function charAfter(text: string, start: number): string {
  return String.fromCodePoint(text.codePointAt(start)!);
}

/**
 * The word around `pos` on its line (Unicode letters, so "Zoë" is one word), without quotation
 * marks or dashes at its edges; null when there is none.
 */
export function wordAround(doc: DocumentReader, pos: number): TextRange | null {
  const line = doc.lineAt(pos);
  const text = line.text;
  let start = pos - line.from;
  let end = start;
  for (let c = start > 0 ? charBefore(text, start) : ''; c && WORD_CHAR.test(c); c = start > 0 ? charBefore(text, start) : '') start -= c.length;
  for (let c = end < text.length ? charAfter(text, end) : ''; c && WORD_CHAR.test(c); c = end < text.length ? charAfter(text, end) : '') end += c.length;
  while (start < end && WORD_EDGE.test(text[start])) start++;
  while (end > start && WORD_EDGE.test(text[end - 1])) end--;
  if (start === end) return null;
  return { from: line.from + start, to: line.from + end };
}

