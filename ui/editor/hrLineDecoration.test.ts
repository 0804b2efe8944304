// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { syntaxTree } from '@codemirror/language';
import { hrLinePlugin, isHrLine } from './hrLineDecoration';
import { createTestEditor, type TestEditor } from './testing';

describe('isHrLine', () => {
  it.each([
    ['---', true],
    ['***', true],
    ['  ----  ', true],
    ['----------', true],
    ['\t***\t', true],
    ['* * *', false],
    ['--', false],
    ['-- -', false],
    ['--- x', false],
    ['-*-', false],
    ['', false],
  ])('%j → %s', (line, expected) => {
    expect(isHrLine(line)).toBe(expected);
  });
});

describe('the cm-hr-line decoration', () => {
  let editor: TestEditor | null = null;
  afterEach(() => editor?.destroy());

  const decorated = (ed: TestEditor) =>
    [...ed.view.contentDOM.querySelectorAll('.cm-line.cm-hr-line')].map((line) => line.textContent);

  it('marks rule lines, including a --- under a paragraph line', () => {
    editor = createTestEditor('|Heading text\n---\nplain\n  ***  \n* * *');
    expect(decorated(editor)).toEqual(['---', '  ***  ']);
    // The Markdown styling still reads the line above the --- as a level-2 heading.
    expect(syntaxTree(editor.view.state).resolveInner(3, 1).name).toBe('SetextHeading2');
  });

  it('follows edits', () => {
    editor = createTestEditor('|--');
    editor.handle.applyEdit({ changes: [{ from: 2, to: 2, insert: '-' }] });
    expect(decorated(editor)).toEqual(['---']);
    editor.handle.applyEdit({ changes: [{ from: 0, to: 3, insert: 'text' }] });
    expect(decorated(editor)).toEqual([]);
  });

  it('looks only at the visible lines of a long document', () => {
    const lines = Array.from({ length: 20000 }, (_, i) => (i % 2 ? '---' : 'prose line'));
    editor = createTestEditor('|' + lines.join('\n'));
    const count = editor.view.plugin(hrLinePlugin)!.decorations.size;
    expect(count).toBeGreaterThan(0);
    expect(count).toBeLessThan(1000);
  });
});
