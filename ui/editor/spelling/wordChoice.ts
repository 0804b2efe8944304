/**
 * Which word a right-click in the editor is about, and how a replacement keeps its case.
 * Pure functions over a small view of the document; no CodeMirror here.
 */
import type { ScreenBox, SelectionInfo, WordRange } from '../textDocument';

/** The words checked against the dictionary: a letter of any script, then letters, accents, apostrophes, hyphens. */
export const WORD_PATTERN = /^\p{L}[\p{L}\p{M}'’-]*$/u;

/** The longest selection taken as the word of a right-click. */
const MAX_SELECTED_WORD = 60;

export interface WordChoice {
  word: string;
  from: number;
  to: number;
}

export interface WordSource {
  selection(): SelectionInfo;
  sliceText(from: number, to: number): string;
  posAtCoords(point: { x: number; y: number }): number | null;
  wordAt(pos: number): WordRange | null;
  coordsAtPos(pos: number): ScreenBox | null;
}

/** True unless both ends of a range are drawn on one line and the point lies beside them. */
function pointOverRange(point: { x: number; y: number }, start: ScreenBox | null, end: ScreenBox | null): boolean {
  if (!start || !end || start.top !== end.top) return true;
  return point.x >= start.left - 1 && point.x <= end.right + 1;
}

/**
 * The word of a right-click: a short selection without blanks (trimmed, whatever its letters),
 * else the word under the pointer when it matches `WORD_PATTERN`; null leaves the click to the
 * web view's own menu.
 */
export function chooseWord(source: WordSource, point: { x: number; y: number }): WordChoice | null {
  const selection = source.selection();
  if (!selection.empty) {
    const text = source.sliceText(selection.from, selection.to);
    const trimmed = text.trim();
    if (trimmed && !/\s/.test(trimmed) && trimmed.length <= MAX_SELECTED_WORD) {
      const from = selection.from + text.indexOf(trimmed);
      return { word: trimmed, from, to: from + trimmed.length };
    }
  }
  const pos = source.posAtCoords(point);
  if (pos === null) return null;
  const word = source.wordAt(pos);
  if (!word || !WORD_PATTERN.test(word.text)) return null;
  // A click on the blank after a word lands at the word's end: that is not a click on the word.
  if (!pointOverRange(point, source.coordsAtPos(word.from), source.coordsAtPos(word.to))) return null;
  return { word: word.text, from: word.from, to: word.to };
}

/**
 * The replacement written in the case of the word it replaces: all capitals for a word of two or
 * more characters written in capitals, a capital first letter for a capitalised word, else as is.
 */
export function keepCase(replaced: string, replacement: string): string {
  if (!replaced || !replacement) return replacement;
  if (replaced.length > 1 && replaced === replaced.toUpperCase()) return replacement.toUpperCase();
  if (replaced[0] === replaced[0].toUpperCase()) return replacement[0].toUpperCase() + replacement.slice(1);
  return replacement;
}

/** The related words worth offering: not already a synonym, longer than 2 characters, at most 8. */
export function relatedWords(synonyms: readonly string[], related: readonly string[]): string[] {
  const known = new Set(synonyms);
  return related.filter((word) => !known.has(word) && word.length > 2).slice(0, 8);
}
