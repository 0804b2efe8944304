/** Test support: a real Markdown editor in jsdom, and issues to put in it. Only tests import it. */
import { EditorSelection } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { render } from '@testing-library/react';
import { MarkdownEditor, type AdvisorIssue, type EditorHandle } from '../editor';

// jsdom does no layout; CodeMirror's measuring asks ranges for their boxes.
if (!Range.prototype.getClientRects) {
  Range.prototype.getClientRects = () => ({ length: 0, item: () => null, [Symbol.iterator]: [][Symbol.iterator] }) as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect = () => new DOMRect(0, 0, 0, 0);
}

export interface MountedEditor {
  handle: EditorHandle;
  view: EditorView;
  changes: string[];
  select(from: number, to: number): void;
}

export function mountEditor(text: string): MountedEditor {
  let handle: EditorHandle | null = null;
  const changes: string[] = [];
  render(<MarkdownEditor defaultValue={text} onChange={(t) => changes.push(t)} font="serif" onEditorReady={(h) => (handle = h)} />);
  const ready = handle as EditorHandle | null;
  if (!ready) throw new Error('editor not ready');
  const view = EditorView.findFromDOM(ready.dom)!;
  return { handle: ready, view, changes, select: (from, to) => view.dispatch({ selection: EditorSelection.single(from, to) }) };
}

export function advisorIssue(id: string, quote: string, more: Partial<AdvisorIssue> = {}): AdvisorIssue {
  return { id, quote, severity: 'problem', category: 'grammar', explanation: `About ${quote}.`, suggestions: [], ...more };
}
