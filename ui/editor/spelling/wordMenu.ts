/**
 * The editor's right-click on a word: a CodeMirror extension that chooses the word under the
 * pointer (or a short selection), suppresses the web view's menu and asks the owner to open the
 * word popup. Anything else keeps the web view's own menu.
 */
import type { Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { wordAround } from '../textDocument';
import { chooseWord, type WordChoice } from './wordChoice';

export interface WordMenuRequest extends WordChoice {
  x: number;
  y: number;
}

function sourceOf(view: EditorView) {
  const doc = {
    length: () => view.state.doc.length,
    sliceText: (from: number, to: number) => view.state.sliceDoc(from, to),
    lineAt: (pos: number) => view.state.doc.lineAt(pos),
    line: (n: number) => view.state.doc.line(n),
  };
  return {
    selection: () => view.state.selection.main,
    sliceText: doc.sliceText,
    posAtCoords: (point: { x: number; y: number }) => view.posAtCoords(point),
    wordAt(pos: number) {
      const range = wordAround(doc, pos);
      return range ? { ...range, text: view.state.sliceDoc(range.from, range.to) } : null;
    },
    coordsAtPos: (pos: number) => view.coordsAtPos(pos),
  };
}

export function wordMenu(open: (request: WordMenuRequest) => void): Extension {
  return EditorView.domEventHandlers({
    contextmenu(event, view) {
      const point = { x: event.clientX, y: event.clientY };
      const choice = chooseWord(sourceOf(view), point);
      if (!choice) return false;
      event.preventDefault();
      open({ ...choice, ...point });
      return true;
    },
  });
}
