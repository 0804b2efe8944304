/**
 * The word-level difference between a marked passage and its suggested replacement: runs of kept,
 * added and removed text. A replaced stretch shows the added text before the removed text.
 */

export type DiffKind = 'kept' | 'added' | 'removed';

export interface DiffRun {
  kind: DiffKind;
  text: string;
}

const isWordChar = (c: string) => (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c === '_';

/** Words (ASCII letters, digits, `_`, joined by apostrophes as in "don't") and single other characters. */
export function diffTokens(text: string): string[] {
  const tokens: string[] = [];
  let i = 0;
  while (i < text.length) {
    if (!isWordChar(text[i])) {
      tokens.push(text[i++]);
      continue;
    }
    let end = i;
    for (;;) {
      while (end < text.length && isWordChar(text[end])) end++;
      if (text[end] === "'" && end + 1 < text.length && isWordChar(text[end + 1])) end++;
      else break;
    }
    tokens.push(text.slice(i, end));
    i = end;
  }
  return tokens;
}

// Past this many table cells a passage is shown as replaced whole rather than compared.
const MAX_CELLS = 4_000_000;

export function wordDiff(quote: string, suggestion: string): DiffRun[] {
  if (quote === suggestion) return quote ? [{ kind: 'kept', text: quote }] : [];
  const a = diffTokens(quote);
  const b = diffTokens(suggestion);
  if ((a.length + 1) * (b.length + 1) > MAX_CELLS) {
    return [
      ...(suggestion ? [{ kind: 'added' as const, text: suggestion }] : []),
      ...(quote ? [{ kind: 'removed' as const, text: quote }] : []),
    ];
  }
  const width = b.length + 1;
  const lengths = new Uint32Array((a.length + 1) * width);
  for (let i = 1; i <= a.length; i++) {
    for (let j = 1; j <= b.length; j++) {
      lengths[i * width + j] =
        a[i - 1] === b[j - 1]
          ? lengths[(i - 1) * width + j - 1] + 1
          : Math.max(lengths[(i - 1) * width + j], lengths[i * width + j - 1]);
    }
  }
  const steps: DiffRun[] = [];
  let i = a.length;
  let j = b.length;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 && a[i - 1] === b[j - 1]) {
      steps.push({ kind: 'kept', text: a[--i] });
      j--;
    } else if (j === 0 || (i > 0 && lengths[(i - 1) * width + j] >= lengths[i * width + j - 1])) {
      steps.push({ kind: 'removed', text: a[--i] });
    } else {
      steps.push({ kind: 'added', text: b[--j] });
    }
  }
  steps.reverse();
  const runs: DiffRun[] = [];
  for (const step of steps) {
    const last = runs[runs.length - 1];
    if (last && last.kind === step.kind) last.text += step.text;
    else runs.push({ ...step });
  }
  return runs;
}
