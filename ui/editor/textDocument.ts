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

const WORD_CHAR = /[A-Za-z0-9_'-]/;

/** The run of word characters around `pos` on its line, or null when there is none. */
export function wordAround(doc: DocumentReader, pos: number): TextRange | null {
  const line = doc.lineAt(pos);
  let start = pos - line.from;
  let end = start;
  while (start > 0 && WORD_CHAR.test(line.text[start - 1])) start--;
  while (end < line.text.length && WORD_CHAR.test(line.text[end])) end++;
  if (start === end) return null;
  return { from: line.from + start, to: line.from + end };
}

