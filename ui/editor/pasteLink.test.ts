// @vitest-environment jsdom
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorSelection, EditorState } from '@codemirror/state';
import { afterEach, describe, expect, it } from 'vitest';
import { markdownLanguageSupport } from './markdownStyle';
import { linkPaste } from './pasteLink';
import { createTestEditor, parseMarked, type TestEditor } from './testing';

/** The text after pasting `pasted` over the marked selection, or null for a plain paste. */
function pasteOver(marked: string, pasted: string): string | null {
  const { doc, from, to } = parseMarked(marked);
  const state = EditorState.create({ doc, selection: EditorSelection.single(from, to), extensions: markdownLanguageSupport() });
  ensureSyntaxTree(state, state.doc.length, 5000);
  const linkEdit = linkPaste(state, pasted);
  return linkEdit ? state.update(linkEdit).state.doc.toString() : null;
}

describe('pasting an address over a selection', () => {
  it.each([
    ['https', 'see «this» page', 'https://example.org/a', 'see [this](https://example.org/a) page'],
    ['http', '«word»', 'http://x.test', '[word](http://x.test)'],
    ['mailto', '«write me»', 'mailto:a@b.test', '[write me](mailto:a@b.test)'],
    ['xmpp', '«chat»', 'xmpp:me@b.test', '[chat](xmpp:me@b.test)'],
    ['www gets https in front', '«site»', 'www.example.org', '[site](https://www.example.org)'],
    ['a heading text', '# «Title»', 'https://x.test', '# [Title](https://x.test)'],
    ['text just inside emphasis marks', '**«bold»**', 'https://x.test', '**[bold](https://x.test)**'],
    ['a list item text', '- «item»', 'https://x.test', '- [item](https://x.test)'],
  ])('makes a link: %s', (_name, marked, pasted, expected) => {
    expect(pasteOver(marked, pasted)).toBe(expected);
  });

  it.each([
    ['no selection', 'a |b', 'https://x.test'],
    ['not an address', '«word»', 'ftp://x.test'],
    ['an address later in the text', '«word»', 'see https://x.test'],
    ['inline code', 'a `«code»` b', 'https://x.test'],
    ['a fenced code block', '```\n«code»\n```', 'https://x.test'],
    ['HTML', 'a «<b>x</b>» c', 'https://x.test'],
    ['a comment', '<!-- «note» -->', 'https://x.test'],
    ['a link text', '[«text»](https://a.test)', 'https://x.test'],
    ['an image', '![«alt»](a.png)', 'https://x.test'],
    ['an autolink address', '<https://«a».test>', 'https://x.test'],
    ['an escape', 'a «\\*b» c', 'https://x.test'],
    ['an entity', '«&amp; x»', 'https://x.test'],
    ['emphasis marks inside the selection', '«**bold**»', 'https://x.test'],
    ['a rule', '«---»', 'https://x.test'],
    ['emphasis that begins inside the selection', 'pl«ain **bo»ld**', 'https://x.test'],
    ['two paragraphs', 'one «a\n\nb» two', 'https://x.test'],
  ])('pastes plain text over %s', (_name, marked, pasted) => {
    expect(pasteOver(marked, pasted)).toBeNull();
  });
});

describe('the paste handler in the editor', () => {
  let editor: TestEditor | null = null;
  afterEach(() => editor?.destroy());

  it('turns the selection into a link as one change', () => {
    editor = createTestEditor('read «this»');
    const event = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', { value: { getData: () => 'https://x.test' } });
    editor.view.contentDOM.dispatchEvent(event);
    expect(editor.handle.text()).toBe('read [this](https://x.test)');
    expect(editor.changes).toHaveLength(1);
  });
});
