/**
 * `EditorHandle`: the live editor as the workspace, toolbar, spell checking and advisor see it.
 * Everything reads and changes the text through these operations, never through CodeMirror.
 */
import { isolateHistory } from '@codemirror/commands';
import { ChangeSet, EditorSelection, StateField, Transaction, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import {
  addIssues,
  clearIssues,
  issueTable,
  removeIssue,
  removeIssueEffects,
  type IssueTable,
  type LocatedIssue,
} from './issueMarks';
import { wordAround, type DocumentReader, type EditChange, type LineInfo, type ScreenBox, type SelectionInfo, type TextEdit, type WordRange } from './textDocument';

export interface EditorHandle extends DocumentReader {
  text(): string;
  selection(): SelectionInfo;
  /** Applies one edit: one undo step, reported through `onChange`. */
  applyEdit(edit: TextEdit): void;
  focus(): void;
  /** The document position under a screen point, or null. */
  posAtCoords(point: { x: number; y: number }): number | null;
  /** The screen box of a document position, or null when it is not drawn. */
  coordsAtPos(pos: number): ScreenBox | null;
  /** The word (letters, digits, `_`, `'`, `-`) around a position on its line, or null. */
  wordAt(pos: number): WordRange | null;
  /** Scrolls so that the position sits at the top of the view, `margin` pixels below its edge. */
  scrollToTop(pos: number, margin: number): void;
  /**
   * Carries a position through an edit; `assoc` -1 keeps it before text inserted exactly at it,
   * 1 after. Without `changes`, the last edit made to the document is used.
   */
  mapPos(pos: number, assoc: -1 | 1, changes?: EditChange[]): number;
  /** The editor's outermost page element (issue-click events bubble from it). */
  readonly dom: HTMLElement;
  /** The current issue table, keyed by issue id. */
  issueTable(): IssueTable;
  addIssues(issues: LocatedIssue[]): void;
  removeIssue(id: string): void;
  clearIssues(): void;
}

/** Remembers the changes of the last transaction that changed the document. */
const lastEditField = StateField.define<ChangeSet | null>({
  create: () => null,
  update: (last, tr) => (tr.docChanged ? tr.changes : last),
});

export function lastEditTracker(): Extension {
  return lastEditField;
}

function lineInfo(line: { number: number; from: number; to: number; text: string }): LineInfo {
  return { number: line.number, from: line.from, to: line.to, text: line.text };
}

/** Wraps a live EditorView (built with the editor's extensions) as an `EditorHandle`. */
export function createEditorHandle(view: EditorView): EditorHandle {
  const handle: EditorHandle = {
    text: () => view.state.doc.toString(),
    length: () => view.state.doc.length,
    selection() {
      const { from, to, empty } = view.state.selection.main;
      return { from, to, empty };
    },
    sliceText: (from, to) => view.state.sliceDoc(from, to),
    lineAt: (pos) => lineInfo(view.state.doc.lineAt(pos)),
    line: (number) => lineInfo(view.state.doc.line(number)),
    applyEdit({ changes, selection, removeIssues }) {
      view.dispatch({
        changes,
        selection: selection ? EditorSelection.single(selection.anchor, selection.head) : undefined,
        effects: removeIssues ? removeIssueEffects(removeIssues) : undefined,
        annotations: [isolateHistory.of('full'), Transaction.userEvent.of('input')],
        scrollIntoView: true,
      });
    },
    focus: () => view.focus(),
    posAtCoords: (point) => view.posAtCoords(point),
    coordsAtPos(pos) {
      const rect = view.coordsAtPos(pos);
      return rect ? { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom } : null;
    },
    wordAt(pos) {
      const word = wordAround(handle, pos);
      return word ? { ...word, text: view.state.sliceDoc(word.from, word.to) } : null;
    },
    scrollToTop(pos, margin) {
      view.dispatch({ effects: EditorView.scrollIntoView(pos, { y: 'start', yMargin: margin }) });
    },
    mapPos(pos, assoc, changes) {
      const through = changes ? view.state.changes(changes) : view.state.field(lastEditField, false);
      return through ? through.mapPos(pos, assoc) : pos;
    },
    get dom() {
      return view.dom;
    },
    issueTable: () => issueTable(view.state),
    addIssues: (issues) => void addIssues(view, issues),
    removeIssue: (id) => void removeIssue(view, id),
    clearIssues: () => void clearIssues(view),
  };
  return handle;
}
