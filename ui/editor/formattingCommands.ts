/**
 * The toolbar's formatting commands: plain text edits on Markdown markers. Each reads the document
 * and returns the one edit to apply (or null when there is nothing to change).
 */
import { wordAround, type DocumentReader, type TextEdit, type TextRange } from './textDocument';

/** A heading marker with its blank, a bullet or a number with its dot. */
const BLOCK_PREFIX = /^(?:#{1,6} |- |\d+\. )/;
const NUMBERED_PREFIX = /^\d+\. /;

/** The text of [from, to), or null when the span leaves the document. */
function sliceIfInside(doc: DocumentReader, from: number, to: number): string | null {
  if (from < 0 || to > doc.length()) return null;
  return doc.sliceText(from, to);
}

function isWrappedBy(doc: DocumentReader, range: TextRange, before: string, after: string): boolean {
  return (
    sliceIfInside(doc, range.from - before.length, range.from) === before &&
    sliceIfInside(doc, range.to, range.to + after.length) === after
  );
}

function unwrap(range: TextRange, before: string, after: string): TextEdit {
  return {
    changes: [
      { from: range.from - before.length, to: range.from, insert: '' },
      { from: range.to, to: range.to + after.length, insert: '' },
    ],
    selection: { anchor: range.from - before.length, head: range.to - before.length },
  };
}

function wrap(range: TextRange, before: string, after: string): TextEdit {
  return {
    changes: [
      { from: range.from, to: range.from, insert: before },
      { from: range.to, to: range.to, insert: after },
    ],
    selection: { anchor: range.from + before.length, head: range.to + before.length },
  };
}

/** Wraps the selection (or the word at the cursor) in markers, or takes existing markers off. */
export function toggleWrap(doc: DocumentReader, before: string, after: string, range: TextRange): TextEdit {
  if (range.from === range.to) {
    const word = wordAround(doc, range.from);
    if (!word) {
      return {
        changes: [{ from: range.from, to: range.from, insert: before + after }],
        selection: { anchor: range.from + before.length, head: range.from + before.length },
      };
    }
    return isWrappedBy(doc, word, before, after) ? unwrap(word, before, after) : wrap(word, before, after);
  }
  if (isWrappedBy(doc, range, before, after)) return unwrap(range, before, after);
  const selected = doc.sliceText(range.from, range.to);
  if (selected.startsWith(before) && selected.endsWith(after) && selected.length > before.length + after.length) {
    const inner = selected.slice(before.length, selected.length - after.length);
    return {
      changes: [{ from: range.from, to: range.to, insert: inner }],
      selection: { anchor: range.from, head: range.from + inner.length },
    };
  }
  return wrap(range, before, after);
}

/**
 * Gives every line of the range the prefix, replacing any block prefix it had, or takes the
 * prefix off when all lines have it. A numbered prefix (`1. `) numbers the lines 1, 2, 3...
 */
export function toggleLinePrefix(doc: DocumentReader, prefix: string, range: TextRange): TextEdit {
  const numbered = /^\d+\. $/.test(prefix);
  const first = doc.lineAt(range.from).number;
  const last = doc.lineAt(range.to).number;
  const lines = [];
  for (let n = first; n <= last; n++) lines.push(doc.line(n));
  const hasPrefix = (text: string) => (numbered ? NUMBERED_PREFIX.test(text) : text.startsWith(prefix));
  const changes = [];
  if (lines.every((line) => hasPrefix(line.text))) {
    for (const line of lines) {
      const length = numbered ? NUMBERED_PREFIX.exec(line.text)![0].length : prefix.length;
      changes.push({ from: line.from, to: line.from + length, insert: '' });
    }
  } else {
    lines.forEach((line, index) => {
      const insert = numbered ? `${index + 1}. ` : prefix;
      const existing = BLOCK_PREFIX.exec(line.text)?.[0] ?? '';
      if (existing !== insert) changes.push({ from: line.from, to: line.from + existing.length, insert });
    });
  }
  return { changes };
}

const SCENE_BREAK = '\n\n---\n\n';

/** Inserts a `---` scene break: in place of the selection, on a blank line, or after the line. */
export function insertSceneBreak(doc: DocumentReader, range: TextRange): TextEdit {
  if (range.from !== range.to) {
    const end = range.from + SCENE_BREAK.length;
    return { changes: [{ from: range.from, to: range.to, insert: SCENE_BREAK }], selection: { anchor: end, head: end } };
  }
  const line = doc.lineAt(range.from);
  if (/^\s*$/.test(line.text)) {
    const end = line.from + 3;
    return { changes: [{ from: line.from, to: line.to, insert: '---' }], selection: { anchor: end, head: end } };
  }
  const end = line.to + SCENE_BREAK.length;
  return { changes: [{ from: line.to, to: line.to, insert: SCENE_BREAK }], selection: { anchor: end, head: end } };
}

// Applied in this order; each takes the shortest inner text (one character or more, across lines).
const EMPHASIS_PAIRS: readonly RegExp[] = [
  /\*\*([\s\S]+?)\*\*/g,
  /\*([\s\S]+?)\*/g,
  /__([\s\S]+?)__/g,
  /_([\s\S]+?)_/g,
  /~~([\s\S]+?)~~/g,
  /<u>([\s\S]+?)<\/u>/g,
];

/** The text with every emphasis marker pair removed. */
export function stripInlineMarkers(text: string): string {
  return EMPHASIS_PAIRS.reduce((result, pair) => result.replace(pair, '$1'), text);
}

/**
 * With a cursor: takes the block prefix off the cursor's line. With a selection: removes the
 * emphasis markers inside it and selects the result. Null when nothing would change.
 */
export function clearFormatting(doc: DocumentReader, range: TextRange): TextEdit | null {
  if (range.from === range.to) {
    const line = doc.lineAt(range.from);
    const prefix = BLOCK_PREFIX.exec(line.text)?.[0];
    return prefix ? { changes: [{ from: line.from, to: line.from + prefix.length, insert: '' }] } : null;
  }
  const selected = doc.sliceText(range.from, range.to);
  const cleared = stripInlineMarkers(selected);
  if (cleared === selected) return null;
  return {
    changes: [{ from: range.from, to: range.to, insert: cleared }],
    selection: { anchor: range.from, head: range.from + cleared.length },
  };
}
