/**
 * Anchors a quoted passage in the document: the trimmed quote as written, else with every run of
 * white space read as one blank. A quote found twice is ambiguous and anchors nowhere.
 */
import { isSpace } from '../kit/words';

export interface PassageRange {
  from: number;
  to: number;
}

/** `text` with each run of white space as one blank, and for each character kept where it came from. */
function collapse(text: string): { text: string; origins: number[]; runEnds: (number | null)[] } {
  let out = '';
  const origins: number[] = [];
  const runEnds: (number | null)[] = [];
  for (let i = 0; i < text.length; ) {
    if (isSpace(text.charCodeAt(i))) {
      let end = i + 1;
      while (end < text.length && isSpace(text.charCodeAt(end))) end++;
      out += ' ';
      origins.push(i);
      runEnds.push(end);
      i = end;
    } else {
      out += text[i];
      origins.push(i);
      runEnds.push(null);
      i++;
    }
  }
  return { text: out, origins, runEnds };
}

/** Where `needle` occurs in `haystack` when it occurs exactly once; -1 when never, -2 when more. */
function onlyIndex(haystack: string, needle: string): number {
  const at = haystack.indexOf(needle);
  if (at < 0) return -1;
  return haystack.indexOf(needle, at + 1) < 0 ? at : -2;
}

export function findPassage(doc: string, quote: string | null | undefined): PassageRange | null {
  const trimmed = (quote ?? '').trim();
  if (!trimmed) return null;
  const at = onlyIndex(doc, trimmed);
  if (at >= 0) return { from: at, to: at + trimmed.length };
  if (at === -2) return null;

  const wanted = collapse(trimmed).text;
  const rewritten = collapse(doc);
  const start = onlyIndex(rewritten.text, wanted);
  if (start < 0) return null;
  const last = start + wanted.length - 1;
  return { from: rewritten.origins[start], to: rewritten.runEnds[last] ?? rewritten.origins[last] + 1 };
}
