/**
 * Two texts side by side, line by line (a line of prose is usually a whole paragraph): unchanged
 * lines on both sides, removed lines on the left, added lines on the right, a changed line paired
 * with its new form and its changed words marked. Long unchanged stretches fold to a count.
 */
import { diffLines, diffWordsWithSpace } from 'diff';

/** A piece of a changed line; `changed` pieces differ from the other side. */
export interface Segment {
  text: string;
  changed: boolean;
}

export type DiffRow =
  | { kind: 'same'; text: string }
  | { kind: 'fold'; count: number }
  | { kind: 'changed'; left: Segment[] | null; right: Segment[] | null };

const splitLines = (value: string) => {
  const lines = value.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines;
};

function pairWords(left: string, right: string): { left: Segment[]; right: Segment[] } {
  const pieces = diffWordsWithSpace(left, right);
  return {
    left: pieces.filter((p) => !p.added).map((p) => ({ text: p.value, changed: Boolean(p.removed) })),
    right: pieces.filter((p) => !p.removed).map((p) => ({ text: p.value, changed: Boolean(p.added) })),
  };
}

const whole = (text: string): Segment[] => [{ text, changed: true }];

/** The rows of a side-by-side view of `before` (left) and `after` (right). */
export function sideBySide(before: string, after: string, context = 2): DiffRow[] {
  const parts = diffLines(before.replace(/\r\n/g, '\n'), after.replace(/\r\n/g, '\n'));
  const rows: DiffRow[] = [];
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i];
    if (!part.added && !part.removed) {
      for (const text of splitLines(part.value)) rows.push({ kind: 'same', text });
      continue;
    }
    const removed = part.removed ? splitLines(part.value) : [];
    const next = parts[i + 1];
    const added = part.added ? splitLines(part.value) : next?.added ? splitLines(next.value) : [];
    if (part.removed && next?.added) i++;
    for (let n = 0; n < Math.max(removed.length, added.length); n++) {
      const left = removed[n];
      const right = added[n];
      if (left !== undefined && right !== undefined) rows.push({ kind: 'changed', ...pairWords(left, right) });
      else rows.push({ kind: 'changed', left: left === undefined ? null : whole(left), right: right === undefined ? null : whole(right) });
    }
  }
  return fold(rows, context);
}

/** Folds runs of unchanged rows, keeping `context` rows next to each change. */
function fold(rows: DiffRow[], context: number): DiffRow[] {
  const out: DiffRow[] = [];
  let i = 0;
  while (i < rows.length) {
    if (rows[i].kind !== 'same') {
      out.push(rows[i++]);
      continue;
    }
    let end = i;
    while (end < rows.length && rows[end].kind === 'same') end++;
    const keepBefore = i === 0 ? 0 : context;
    const keepAfter = end === rows.length ? 0 : context;
    if (end - i > keepBefore + keepAfter + 1) {
      out.push(...rows.slice(i, i + keepBefore), { kind: 'fold', count: end - i - keepBefore - keepAfter }, ...rows.slice(end - keepAfter, end));
    } else {
      out.push(...rows.slice(i, end));
    }
    i = end;
  }
  return out;
}

/** True when the two texts differ only in line endings or not at all. */
export function sameText(a: string, b: string): boolean {
  return a.replace(/\r\n/g, '\n') === b.replace(/\r\n/g, '\n');
}
