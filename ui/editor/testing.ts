/**
 * Test support: a real editor view in jsdom with the editor's full extension set, and a notation
 * for text with a selection: `|` is a cursor, `«` and `»` enclose a selection.
 */
import { EditorSelection, EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { createEditorHandle, type EditorHandle } from './EditorHandle';
import { editorExtensions } from './editorExtensions';

// jsdom does no layout; CodeMirror's measuring asks ranges for their boxes.
if (typeof Range !== 'undefined' && !Range.prototype.getClientRects) {
  const empty = () => ({ length: 0, item: () => null, [Symbol.iterator]: [][Symbol.iterator] }) as unknown as DOMRectList;
  Range.prototype.getClientRects = empty;
  Range.prototype.getBoundingClientRect = () => new DOMRect(0, 0, 0, 0);
}

export interface MarkedText {
  doc: string;
  from: number;
  to: number;
}

export function parseMarked(marked: string): MarkedText {
  const cursor = marked.indexOf('|');
  if (cursor >= 0) return { doc: marked.replace('|', ''), from: cursor, to: cursor };
  const from = marked.indexOf('«');
  const to = marked.indexOf('»') - 1;
  if (from < 0 || to < from) throw new Error(`No selection marked in ${JSON.stringify(marked)}`);
  return { doc: marked.replace('«', '').replace('»', ''), from, to };
}

export function renderMarked(doc: string, from: number, to: number): string {
  if (from === to) return doc.slice(0, from) + '|' + doc.slice(from);
  return doc.slice(0, from) + '«' + doc.slice(from, to) + '»' + doc.slice(to);
}

export interface TestEditor {
  view: EditorView;
  handle: EditorHandle;
  /** Texts reported as changes, in order. */
  changes: string[];
  /** Selection texts reported, in order. */
  selections: string[];
  /** The document with its main selection marked. */
  marked(): string;
  destroy(): void;
}

export function createTestEditor(marked: string): TestEditor {
  const { doc, from, to } = parseMarked(marked);
  const changes: string[] = [];
  const selections: string[] = [];
  const view = new EditorView({
    parent: document.body,
    state: EditorState.create({
      doc,
      selection: EditorSelection.single(from, to),
      extensions: editorExtensions({
        theme: 'dark',
        font: "'Georgia', serif",
        listeners: { onDocChange: (text) => changes.push(text), onSelection: (text) => selections.push(text) },
      }),
    }),
  });
  return {
    view,
    handle: createEditorHandle(view),
    changes,
    selections,
    marked() {
      const { from: f, to: t } = view.state.selection.main;
      return renderMarked(view.state.doc.toString(), f, t);
    },
    destroy: () => view.destroy(),
  };
}
