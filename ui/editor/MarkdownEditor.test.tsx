import { undo } from '@codemirror/commands';
import { EditorView } from '@codemirror/view';
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { themeStore } from '../kit/preferences/themeStore';
import type { EditorHandle } from './EditorHandle';
import { MarkdownEditor } from './MarkdownEditor';
import './testing';

const GEORGIA = "'Georgia', serif";

interface Mounted {
  handle: EditorHandle;
  view: EditorView;
  onChange: ReturnType<typeof vi.fn>;
  onSelectionChange: ReturnType<typeof vi.fn>;
  rerender(props: { defaultValue?: string; font?: string }): void;
}

function mount(defaultValue: string, font = GEORGIA): Mounted {
  const onChange = vi.fn();
  const onSelectionChange = vi.fn();
  let handle: EditorHandle | null = null;
  const element = (value: string, f: string) => (
    <MarkdownEditor
      defaultValue={value}
      onChange={onChange}
      font={f}
      onEditorReady={(h) => (handle = h)}
      onSelectionChange={onSelectionChange}
    />
  );
  let current = { defaultValue, font };
  const { rerender } = render(element(defaultValue, font));
  const ready = handle as EditorHandle | null;
  if (!ready) throw new Error('editor not ready');
  return {
    handle: ready,
    view: EditorView.findFromDOM(ready.dom)!,
    onChange,
    onSelectionChange,
    rerender(props) {
      current = { ...current, ...props };
      rerender(element(current.defaultValue, current.font));
    },
  };
}

beforeEach(() => themeStore.set('dark'));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('MarkdownEditor', () => {
  it('offers the text area with its label and the web view spell checking', () => {
    const { view } = mount('text');
    const content = view.contentDOM;
    expect(content.getAttribute('aria-label')).toBe('Markdown writing editor');
    expect(content.getAttribute('spellcheck')).toBe('true');
    expect(content.getAttribute('autocorrect')).toBe('off');
    expect(content.getAttribute('autocapitalize')).toBe('off');
    expect(view.dom.querySelector('.cm-gutters')).toBeNull();
  });

  it('reports edits made through the handle and selection moves', () => {
    const { handle, onChange, onSelectionChange } = mount('hello');
    handle.applyEdit({ changes: [{ from: 5, to: 5, insert: '!' }], selection: { anchor: 0, head: 5 } });
    expect(onChange).toHaveBeenCalledExactlyOnceWith('hello!');
    expect(onSelectionChange).toHaveBeenLastCalledWith('hello');
    act(() => handle.applyEdit({ changes: [], selection: { anchor: 2, head: 2 } }));
    expect(onSelectionChange).toHaveBeenLastCalledWith('');
  });

  it('replaces the document from a new defaultValue without reporting a change', () => {
    const { handle, view, onChange, rerender } = mount('old text');
    rerender({ defaultValue: 'new text from disk' });
    expect(handle.text()).toBe('new text from disk');
    expect(onChange).not.toHaveBeenCalled();
    undo(view);
    expect(handle.text()).toBe('new text from disk');
  });

  it('holds a replacement until 200 ms after the last user change', () => {
    vi.useFakeTimers();
    const { handle, onChange, rerender } = mount('draft');
    handle.applyEdit({ changes: [{ from: 5, to: 5, insert: '!' }] });
    vi.advanceTimersByTime(50);
    rerender({ defaultValue: 'reloaded' });
    expect(handle.text()).toBe('draft!');
    vi.advanceTimersByTime(100);
    handle.applyEdit({ changes: [{ from: 6, to: 6, insert: '?' }] });
    vi.advanceTimersByTime(199);
    expect(handle.text()).toBe('draft!?');
    vi.advanceTimersByTime(1);
    expect(handle.text()).toBe('reloaded');
    expect(onChange).toHaveBeenCalledTimes(2);
  });

  it('switches theme and font in place, keeping text, selection and history', () => {
    const { handle, view, rerender } = mount('one');
    handle.applyEdit({ changes: [{ from: 3, to: 3, insert: ' two' }], selection: { anchor: 0, head: 3 } });
    expect(view.state.facet(EditorView.darkTheme)).toBe(true);
    act(() => themeStore.set('light'));
    rerender({ font: "'Courier New', monospace" });
    expect(EditorView.findFromDOM(handle.dom)).toBe(view);
    expect(view.state.facet(EditorView.darkTheme)).toBe(false);
    expect(handle.selection()).toEqual({ from: 0, to: 3, empty: false });
    undo(view);
    expect(handle.text()).toBe('one');
  });
});
