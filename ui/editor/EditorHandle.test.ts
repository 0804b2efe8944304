// @vitest-environment jsdom
import { redo, undo } from '@codemirror/commands';
import { afterEach, describe, expect, it } from 'vitest';
import type { LocatedIssue } from './issueMarks';
import { createTestEditor, type TestEditor } from './testing';

let editor: TestEditor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

function open(marked: string): TestEditor {
  editor = createTestEditor(marked);
  return editor;
}

function located(id: string, from: number, to: number, severity = 'problem'): LocatedIssue {
  return {
    issue: { id, quote: '', severity, category: 'grammar', explanation: '', suggestions: [] },
    from,
    to,
    passCategory: 'readability',
  };
}

function ranges(ed: TestEditor) {
  return [...ed.handle.issueTable().values()].map((e) => [e.issue.id, e.from, e.to]);
}

describe('reading the document', () => {
  it('gives text, length, selection, slices and lines', () => {
    const { handle } = open('first line\nsec«ond» line\n');
    expect(handle.text()).toBe('first line\nsecond line\n');
    expect(handle.length()).toBe(23);
    expect(handle.selection()).toEqual({ from: 14, to: 17, empty: false });
    expect(handle.sliceText(0, 5)).toBe('first');
    expect(handle.lineAt(14)).toEqual({ number: 2, from: 11, to: 22, text: 'second line' });
    expect(handle.line(3)).toEqual({ number: 3, from: 23, to: 23, text: '' });
    expect(handle.wordAt(13)).toEqual({ from: 11, to: 17, text: 'second' });
    expect(handle.wordAt(10)).toEqual({ from: 6, to: 10, text: 'line' });
  });
});

describe('applyEdit', () => {
  it('applies several replacements given in positions before the edit, in any order', () => {
    const ed = open('|alpha beta gamma');
    ed.handle.applyEdit({
      changes: [
        { from: 11, to: 16, insert: 'G' },
        { from: 0, to: 5, insert: 'A' },
      ],
      selection: { anchor: 2, head: 6 },
    });
    expect(ed.marked()).toBe('A «beta» G');
    expect(ed.changes).toEqual(['A beta G']);
  });

  it('makes each edit its own undo step, even when two come at once', () => {
    const ed = open('|one');
    ed.handle.applyEdit({ changes: [{ from: 3, to: 3, insert: ' two' }] });
    ed.handle.applyEdit({ changes: [{ from: 7, to: 7, insert: ' three' }] });
    undo(ed.view);
    expect(ed.handle.text()).toBe('one two');
    undo(ed.view);
    expect(ed.handle.text()).toBe('one');
    redo(ed.view);
    expect(ed.handle.text()).toBe('one two');
  });

  it('maps the selection when none is given', () => {
    const ed = open('ab«cd»');
    ed.handle.applyEdit({ changes: [{ from: 0, to: 0, insert: 'xx' }] });
    expect(ed.marked()).toBe('xxab«cd»');
  });

  it('reports the selection text after an edit and after a move', () => {
    const ed = open('|hello world');
    ed.handle.applyEdit({ changes: [], selection: { anchor: 0, head: 5 } });
    ed.view.dispatch({ selection: { anchor: 3 } });
    expect(ed.selections).toEqual(['hello', '']);
  });
});

describe('mapPos', () => {
  it('keeps a position before or after text inserted exactly at it', () => {
    const ed = open('|abcdef');
    ed.handle.applyEdit({ changes: [{ from: 2, to: 2, insert: 'XY' }] });
    expect(ed.handle.mapPos(2, -1)).toBe(2);
    expect(ed.handle.mapPos(2, 1)).toBe(4);
    expect(ed.handle.mapPos(5, -1)).toBe(7);
  });

  it('maps through a proposed edit without applying it', () => {
    const ed = open('|abcdef');
    expect(ed.handle.mapPos(4, 1, [{ from: 0, to: 3, insert: '' }])).toBe(1);
    expect(ed.handle.text()).toBe('abcdef');
  });

  it('leaves positions alone before any edit', () => {
    expect(open('|abc').handle.mapPos(2, 1)).toBe(2);
  });
});

describe('issue table', () => {
  it('adds, replaces by id, removes and clears', () => {
    const ed = open('|The quick brown fox.');
    ed.handle.addIssues([located('a', 4, 9), located('b', 10, 15)]);
    ed.handle.addIssues([located('a', 16, 19)]);
    expect(ranges(ed)).toEqual([
      ['a', 16, 19],
      ['b', 10, 15],
    ]);
    ed.handle.removeIssue('b');
    expect(ranges(ed)).toEqual([['a', 16, 19]]);
    ed.handle.clearIssues();
    expect(ed.handle.issueTable().size).toBe(0);
  });

  it('skips entries that do not fit in the text', () => {
    const ed = open('|short');
    ed.handle.addIssues([located('far', 3, 50), located('ok', 0, 5)]);
    expect(ranges(ed)).toEqual([['ok', 0, 5]]);
  });

  it('lets text typed at either edge join the passage and drops deleted passages', () => {
    const ed = open('|aa bb cc');
    ed.handle.addIssues([located('mid', 3, 5), located('last', 6, 8)]);
    ed.handle.applyEdit({ changes: [{ from: 3, to: 3, insert: '<' }, { from: 5, to: 5, insert: '>' }] });
    expect(ranges(ed)).toEqual([
      ['mid', 3, 7],
      ['last', 8, 10],
    ]);
    ed.handle.applyEdit({ changes: [{ from: 7, to: 10, insert: '' }] });
    expect(ranges(ed)).toEqual([['mid', 3, 7]]);
  });

  it('removes an issue in the same step as an accepting edit', () => {
    const ed = open('|one bad word');
    ed.handle.addIssues([located('x', 4, 7)]);
    ed.handle.applyEdit({ changes: [{ from: 4, to: 7, insert: 'good' }], removeIssues: ['x'] });
    expect(ed.handle.text()).toBe('one good word');
    expect(ed.handle.issueTable().size).toBe(0);
    undo(ed.view);
    expect(ed.handle.text()).toBe('one bad word');
  });
});
