// @vitest-environment jsdom
import { undo } from '@codemirror/commands';
import { afterEach, describe, expect, it } from 'vitest';
import type { EditorHandle } from './EditorHandle';
import {
  clearFormatting,
  insertSceneBreak,
  toggleLinePrefix,
  toggleWrap,
} from './formattingCommands';
import { wordAround, type TextEdit, type TextRange } from './textDocument';
import { createTestEditor, parseMarked, type TestEditor } from './testing';

type Command = (doc: EditorHandle, range: TextRange) => TextEdit | null;

const bold: Command = (doc, range) => toggleWrap(doc, '**', '**', range);
const italic: Command = (doc, range) => toggleWrap(doc, '*', '*', range);
const underline: Command = (doc, range) => toggleWrap(doc, '<u>', '</u>', range);
const strike: Command = (doc, range) => toggleWrap(doc, '~~', '~~', range);
const prefix =
  (p: string): Command =>
  (doc, range) =>
    toggleLinePrefix(doc, p, range);

let editor: TestEditor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

/** Runs a command the way the toolbar does: read the selection, apply the one edit. */
function run(command: Command, marked: string): TestEditor {
  editor = createTestEditor(marked);
  const { from, to } = editor.handle.selection();
  const edit = command(editor.handle, { from, to });
  if (edit) editor.handle.applyEdit(edit);
  return editor;
}

describe('toggleWrap', () => {
  it.each([
    ['bold wraps the word at the cursor and selects it', bold, 'a wo|rd b', 'a **«word»** b'],
    ['bold again takes the markers off, word still selected', bold, 'a **wo|rd** b', 'a «word» b'],
    ['italic inside bold removes one asterisk pair (bold becomes italic)', italic, '**wo|rd**', '*«word»*'],
    ['bold on an empty line inserts four asterisks, cursor in the middle', bold, '|', '**|**'],
    ['bold with no word at the cursor inserts the pair', bold, 'a | b', 'a **|** b'],
    ['word characters include apostrophe, hyphen, underscore and digits', bold, "x don't-st|op_2 y", "x **«don't-stop_2»** y"],
    ['a word ends at punctuation', italic, 'Hello, wor|ld!', 'Hello, *«world»*!'],
    ['the cursor right after a word takes that word', bold, 'word| next', '**«word»** next'],
    ['word and its markers selected together: bare word left selected', bold, 'a «**word**» b', 'a «word» b'],
    ['only the word selected inside markers: markers removed', bold, 'a **«word»** b', 'a «word» b'],
    ['a selection gets wrapped and stays selected inside', bold, '«two words»', '**«two words»**'],
    ['markers alone are not an inner text: they get wrapped', bold, '«****»', '**«****»**'],
    ['markers missing at the document start count as absent', bold, '«word»**', '**«word»****'],
    ['underline uses the tag pair', underline, 'a «b» c', 'a <u>«b»</u> c'],
    ['underline removed around a word', underline, '<u>wo|rd</u>', '«word»'],
    ['strikethrough wraps across lines', strike, '«one\ntwo»', '~~«one\ntwo»~~'],
  ])('%s', (_name, command, before, after) => {
    expect(run(command, before).marked()).toBe(after);
  });
});

describe('toggleLinePrefix', () => {
  it.each([
    ['heading 1 on a plain line', prefix('# '), 'Ti|tle', '# Title'],
    ['heading 1 again removes it', prefix('# '), '# Ti|tle', 'Title'],
    ['heading 1 replaces a level-2 marker in one press', prefix('# '), '## Ti|tle', '# Title'],
    ['heading 2 on a level-1 heading', prefix('## '), '# Ti|tle', '## Title'],
    ['a hash glued to a word is not a heading marker', prefix('# '), '#hash|tag', '# #hashtag'],
    ['a heading made a list item loses its marker', prefix('- '), '### Ti|tle', '- Title'],
    ['bullets on three lines, blank middle included', prefix('- '), '«a\n\nc»', '- a\n- \n- c'],
    ['bullets again remove all three markers', prefix('- '), '«- a\n- \n- c»', 'a\n\nc'],
    ['numbered lines all numbered: numbers removed', prefix('1. '), '«3. x\n7. y»', 'x\ny'],
    ['a mix is renumbered from the top of the selection', prefix('1. '), '«3. x\ny\n9. z»', '1. x\n2. y\n3. z'],
    ['a bullet turned numbered', prefix('1. '), '- i|tem', '1. item'],
    ['only the lines of the range are touched', prefix('- '), 'a\nb|\nc', 'a\n- b\nc'],
  ])('%s', (_name, command, before, after) => {
    expect(run(command, before).handle.text()).toBe(after);
  });

  it('keeps the selection over the same text', () => {
    expect(run(prefix('- '), 'x «one\ntwo»').marked()).toBe('- x «one\n- two»');
  });
});

describe('insertSceneBreak', () => {
  it.each([
    ['a selection is replaced by the break', '«gone»', '\n\n---\n\n|'],
    ['a blank line becomes the rule with no blank lines added', 'a\n|\nb', 'a\n---|\nb'],
    ['a line of blanks becomes the rule', 'a\n  | \nb', 'a\n---|\nb'],
    ['on a text line the break goes after the line end', 'some| text\nnext', 'some text\n\n---\n\n|\nnext'],
  ])('%s', (_name, before, after) => {
    expect(run(insertSceneBreak, before).marked()).toBe(after);
  });
});

describe('clearFormatting', () => {
  it.each([
    ['a cursor on a heading line removes the heading marker', '## Ti|tle', 'Ti|tle'],
    ['a cursor on a numbered line removes the number', '12. it|em', 'it|em'],
    ['a selection loses bold, italic, underline and strikethrough', '«**a** *b* <u>c</u> ~~d~~ __e__ _f_»', '«a b c d e f»'],
    ['snake case loses its two underscores as one emphasis pair', '«snake_case_name»', '«snakecasename»'],
    ['emphasis spanning lines is removed', '«**one\ntwo**»', '«one\ntwo»'],
    ['block prefixes inside a selection stay', '«# **Title**\n- *item*»', '«# Title\n- item»'],
    ['shortest inner text first', '«**a** and **b**»', '«a and b»'],
  ])('%s', (_name, before, after) => {
    expect(run(clearFormatting, before).marked()).toBe(after);
  });

  it.each([
    ['a cursor on a plain line', 'pla|in'],
    ['a selection without markers', '«plain text»'],
  ])('makes no edit for %s', (_name, marked) => {
    const { doc, from, to } = parseMarked(marked);
    editor = createTestEditor(marked);
    expect(clearFormatting(editor.handle, { from, to })).toBeNull();
    expect(editor.handle.text()).toBe(doc);
  });
});

describe('wordAround', () => {
  it('finds no word between blanks and stays on the cursor line', () => {
    editor = createTestEditor('one\n|\ntwo');
    expect(wordAround(editor.handle, 4)).toBeNull();
    expect(wordAround(editor.handle, 3)).toEqual({ from: 0, to: 3 });
  });
});

describe('every command is one edit and one undo step', () => {
  it.each([
    ['bold', bold, 'a wo|rd b'],
    ['numbered list', prefix('1. '), '«a\nb\nc»'],
    ['scene break', insertSceneBreak, 'te|xt'],
    ['clear formatting', clearFormatting, '«**a** _b_»'],
  ])('%s', (_name, command, marked) => {
    const ed = run(command, marked);
    expect(ed.changes).toHaveLength(1);
    undo(ed.view);
    expect(ed.handle.text()).toBe(parseMarked(marked).doc);
  });
});
