import { describe, expect, it } from 'vitest';
import { sideBySide, type DiffRow } from './sideBySide';

const kinds = (rows: DiffRow[]) => rows.map((row) => (row.kind === 'fold' ? `fold ${row.count}` : row.kind));
const sideText = (row: DiffRow, side: 'left' | 'right') =>
  row.kind === 'changed' ? (row[side]?.map((s) => (s.changed ? `[${s.text}]` : s.text)).join('') ?? null) : null;

describe('sideBySide', () => {
  it.each([
    ['identical texts fold to one count', 'a\nb\n', 'a\nb\n', ['fold 2']],
    ['a changed paragraph pairs with its new form', 'a\nold words here\nc\n', 'a\nnew words here\nc\n', ['same', 'changed', 'same']],
    ['an added paragraph has nothing on the left', 'a\n', 'a\nb\n', ['same', 'changed']],
    ['a removed paragraph has nothing on the right', 'a\nb\n', 'b\n', ['changed', 'same']],
    ['CRLF against LF is no change', 'a\r\nb\r\n', 'a\nb\n', ['fold 2']],
    ['an empty text against a text', '', 'x\n', ['changed']],
  ])('%s', (_name, before, after, expected) => {
    expect(kinds(sideBySide(before, after))).toEqual(expected);
  });

  it('marks the changed words of a paired line on both sides', () => {
    const [row] = sideBySide('She ran to the harbour.', 'She walked to the harbour.');
    expect(sideText(row, 'left')).toBe('She [ran] to the harbour.');
    expect(sideText(row, 'right')).toBe('She [walked] to the harbour.');
  });

  it('folds long unchanged stretches, keeping two lines of context around a change', () => {
    const lines = Array.from({ length: 20 }, (_, n) => `line ${n}`);
    const changed = [...lines];
    changed[10] = 'line ten';
    const rows = sideBySide(lines.join('\n'), changed.join('\n'));
    expect(kinds(rows)).toEqual(['fold 8', 'same', 'same', 'changed', 'same', 'same', 'fold 7']);
  });
});
