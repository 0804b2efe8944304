// @vitest-environment jsdom
import { getSearchQuery, searchPanelOpen } from '@codemirror/search';
import { afterEach, describe, expect, it } from 'vitest';
import { createTestEditor, type TestEditor } from './testing';

let editor: TestEditor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

function press(target: Element, key: string, mods: { ctrl?: boolean; shift?: boolean; alt?: boolean } = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', {
    key,
    ctrlKey: !!mods.ctrl,
    shiftKey: !!mods.shift,
    altKey: !!mods.alt,
    bubbles: true,
    cancelable: true,
  });
  target.dispatchEvent(event);
  return event;
}

const findField = (ed: TestEditor) => ed.handle.dom.querySelector<HTMLInputElement>('.cm-search [main-field]');

describe('find panel keys', () => {
  it.each(['f', 'h'])('Mod-%s opens the panel at the top, seeded with the selection, default suppressed', (key) => {
    const ed = (editor = createTestEditor('the «cat» sat'));
    const event = press(ed.view.contentDOM, key, { ctrl: true });
    expect(event.defaultPrevented).toBe(true);
    expect(searchPanelOpen(ed.view.state)).toBe(true);
    expect(getSearchQuery(ed.view.state).search).toBe('cat');
    expect(ed.handle.dom.querySelector('.cm-panels-top .cm-search')).not.toBeNull();
  });

  it('does not seed the find field with a selection over 100 characters', () => {
    const long = 'x'.repeat(101);
    const ed = (editor = createTestEditor(`«${long}»`));
    press(ed.view.contentDOM, 'f', { ctrl: true });
    expect(getSearchQuery(ed.view.state).search).toBe('');
  });

  it('a second press focuses the find field and selects its text', () => {
    const ed = (editor = createTestEditor('the «cat» sat'));
    press(ed.view.contentDOM, 'f', { ctrl: true });
    ed.view.focus();
    const field = findField(ed)!;
    expect(document.activeElement).not.toBe(field);
    press(ed.view.contentDOM, 'h', { ctrl: true });
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, field.value.length]);
  });

  it('Escape closes the panel from the find field', () => {
    const ed = (editor = createTestEditor('|text'));
    press(ed.view.contentDOM, 'f', { ctrl: true });
    press(findField(ed)!, 'Escape');
    expect(searchPanelOpen(ed.view.state)).toBe(false);
  });

  it('F3 and Mod-g find the next match, with Shift the previous one', () => {
    const ed = (editor = createTestEditor('«ab» ab ab'));
    press(ed.view.contentDOM, 'f', { ctrl: true });
    press(ed.view.contentDOM, 'F3');
    expect(ed.marked()).toBe('ab «ab» ab');
    press(ed.view.contentDOM, 'g', { ctrl: true });
    expect(ed.marked()).toBe('ab ab «ab»');
    press(ed.view.contentDOM, 'F3', { shift: true });
    expect(ed.marked()).toBe('ab «ab» ab');
  });
});

describe('selection keys', () => {
  it.each([
    ['Mod-d adds the next occurrence', 'd', false, 2],
    ['Mod-Shift-l selects all matches', 'l', true, 3],
  ])('%s', (_name, key, shift, count) => {
    const ed = (editor = createTestEditor('«ab» ab ab'));
    press(ed.view.contentDOM, key, { ctrl: true, shift });
    expect(ed.view.state.selection.ranges).toHaveLength(count);
  });

  it('Tab indents and Shift-Tab outdents the selected lines', () => {
    const ed = (editor = createTestEditor('«a\nb»'));
    press(ed.view.contentDOM, 'Tab');
    expect(ed.handle.text()).toBe('  a\n  b');
    press(ed.view.contentDOM, 'Tab', { shift: true });
    expect(ed.handle.text()).toBe('a\nb');
  });
});

describe('Markdown editing aids', () => {
  it.each([
    ['a bullet item continues', '- one|', '- one\n- '],
    ['a numbered item gets the next number', '1. one|', '1. one\n2. '],
    ['a quote continues', '> said|', '> said\n> '],
    ['a plain line just breaks', 'plain|', 'plain\n'],
  ])('Enter: %s', (_name, marked, expected) => {
    const ed = (editor = createTestEditor(marked));
    press(ed.view.contentDOM, 'Enter');
    expect(ed.handle.text()).toBe(expected);
  });

  it.each([
    ['a bullet', 'text\n\n- |', 'text\n\n'],
    ['a quote', '> |', ''],
  ])('Backspace right after %s marker removes the marker', (_name, marked, expected) => {
    const ed = (editor = createTestEditor(marked));
    press(ed.view.contentDOM, 'Backspace');
    expect(ed.handle.text()).toBe(expected);
  });
});
