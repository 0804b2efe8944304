import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EditorToolbar, type EditorToolbarProps } from './EditorToolbar';
import { editorFonts } from './editorFonts';
import { createTestEditor, type TestEditor } from './testing';

let editor: TestEditor | null = null;
afterEach(() => {
  cleanup();
  editor?.destroy();
  editor = null;
});

function show(props: Partial<EditorToolbarProps> = {}) {
  const onFontChange = vi.fn();
  render(
    <EditorToolbar
      editorView={editor?.handle ?? null}
      currentFont={editorFonts[0].value}
      onFontChange={onFontChange}
      autoSplitRunning={false}
      {...props}
    />,
  );
  return { onFontChange };
}

describe('formatting buttons', () => {
  it.each([
    ['Bold', 'a wo|rd', 'a **«word»**'],
    ['Italic', 'a wo|rd', 'a *«word»*'],
    ['Underline', 'a wo|rd', 'a <u>«word»</u>'],
    ['Strikethrough', 'a wo|rd', 'a ~~«word»~~'],
    ['Clear Formatting', '«**a**»', '«a»'],
    ['Heading 1', 'ti|tle', '# ti|tle'],
    ['Heading 2', 'ti|tle', '## ti|tle'],
    ['Heading 3', 'ti|tle', '### ti|tle'],
    ['Bullet List', 'it|em', '- it|em'],
    ['Numbered List', 'it|em', '1. it|em'],
    ['Horizontal Rule (scene break)', '|', '---|'],
  ])('%s acts on mouse press, suppressing its default', (label, before, after) => {
    editor = createTestEditor(before);
    show();
    const button = screen.getByTitle(label);
    const pressed = fireEvent.mouseDown(button);
    expect(pressed).toBe(false); // default prevented
    expect(editor.marked()).toBe(after);
    expect(editor.changes).toHaveLength(1);
  });

  it('gives the focus back to the editor', () => {
    editor = createTestEditor('wo|rd');
    show();
    fireEvent.mouseDown(screen.getByTitle('Bold'));
    expect(editor.view.hasFocus).toBe(true);
  });

  it('does nothing without an editor', () => {
    show();
    expect(() => fireEvent.mouseDown(screen.getByTitle('Bold'))).not.toThrow();
  });

  it('runs once for a mouse press followed by its click, and on a keyboard click', () => {
    editor = createTestEditor('wo|rd');
    show();
    const bold = screen.getByTitle('Bold');
    fireEvent.mouseDown(bold);
    fireEvent.click(bold, { detail: 1 });
    expect(editor.handle.text()).toBe('**word**');
    fireEvent.click(bold, { detail: 0 });
    expect(editor.handle.text()).toBe('word');
  });
});

describe('view actions and font', () => {
  it('shows the optional buttons only when their callbacks are given', () => {
    show();
    expect(screen.queryByText('+ New Template')).toBeNull();
    expect(screen.queryByText('Generate Scene Summaries')).toBeNull();
    expect(screen.queryByText('Reader Mode')).toBeNull();
  });

  it('calls the view actions', () => {
    const onNewTemplate = vi.fn();
    const onReaderMode = vi.fn();
    const onGenerateSceneSummaries = vi.fn();
    show({ onNewTemplate, onReaderMode, onGenerateSceneSummaries });
    fireEvent.click(screen.getByTitle('Apply a different outline template (overwrites current outline)'));
    fireEvent.click(screen.getByTitle('Read the full manuscript in Reader Mode'));
    fireEvent.click(screen.getByTitle('Split chapter by --- and generate a summary for each scene'));
    expect([onNewTemplate, onReaderMode, onGenerateSceneSummaries].map((f) => f.mock.calls.length)).toEqual([1, 1, 1]);
    expect(screen.getByText('+ New Template')).toBeTruthy();
  });

  it('shows "Generating..." and is disabled while the run lasts', () => {
    show({ onGenerateSceneSummaries: vi.fn(), autoSplitRunning: true });
    const button = screen.getByText('Generating...').closest('button')!;
    expect(button.disabled).toBe(true);
  });

  it('lists the fonts in their own face and reports a choice', () => {
    const { onFontChange } = show();
    const select = screen.getByTitle('Change the editor font (display only -- not saved in the document)') as HTMLSelectElement;
    const options = [...select.options];
    expect(options.map((o) => o.textContent)).toEqual(['Georgia', 'Times New Roman', 'Segoe UI', 'Arial', 'Courier New']);
    expect(options[4].style.fontFamily).toContain('Courier New');
    fireEvent.change(select, { target: { value: "'Arial', sans-serif" } });
    expect(onFontChange).toHaveBeenCalledWith("'Arial', sans-serif");
  });
});
