/**
 * Replacing the whole document with a new text from the owner (a reload after a project-wide
 * replace, say). The replacement is never reported as a change, and it holds back until 200 ms
 * have passed since the user's last change so it never lands in the middle of typing.
 */
import { EditorSelection, Transaction } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { ownerReplacement } from './editorExtensions';

export const REPLACEMENT_HOLD_MS = 200;

export interface ReplacementScheduler {
  /** Call on every change the user makes. */
  noteUserChange(): void;
  /** The owner's text; applied now or after the hold when it differs from the document. */
  request(text: string): void;
  dispose(): void;
}

/** Replaces the document as one change outside the undo history, keeping the cursor where it can. */
export function replaceDocument(view: EditorView, text: string): void {
  const head = Math.min(view.state.selection.main.head, text.length);
  view.dispatch({
    changes: { from: 0, to: view.state.doc.length, insert: text },
    selection: EditorSelection.cursor(head),
    annotations: [ownerReplacement.of(true), Transaction.addToHistory.of(false)],
  });
}

export function createReplacementScheduler(view: EditorView, now: () => number = Date.now): ReplacementScheduler {
  let lastUserChange = -Infinity;
  let pending: string | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const run = () => {
    timer = null;
    if (pending === null) return;
    const wait = lastUserChange + REPLACEMENT_HOLD_MS - now();
    if (wait > 0) {
      timer = setTimeout(run, wait);
      return;
    }
    const text = pending;
    pending = null;
    if (text !== view.state.doc.toString()) replaceDocument(view, text);
  };

  return {
    noteUserChange() {
      lastUserChange = now();
    },
    request(text) {
      pending = text;
      if (timer === null) run();
    },
    dispose() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      pending = null;
    },
  };
}
