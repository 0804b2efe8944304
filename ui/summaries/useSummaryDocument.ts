/**
 * State shared by the two summary views: the text as last loaded, saved or generated; whether a
 * summary is stored; the unsaved flag; busy flags; the error and the short-lived status text; the
 * reload counter that gives the editor a fresh start; and the identity of what the view shows, so
 * that a reply for a chapter or scene no longer shown is dropped.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from '../api/client';
import type { EditorHandle } from '../editor';

export const DISCARD_QUESTION = 'You have unsaved edits. Regenerate and discard them?';

export interface SummaryDocument {
  /** The text as last loaded, saved or generated; null while loading. */
  text: string | null;
  /** The editor's starting text; changes only together with `reload`. */
  seed: string;
  reload: number;
  exists: boolean;
  unsaved: boolean;
  generating: boolean;
  saving: boolean;
  error: string | null;
  status: string | null;
  /** What this state belongs to; until it matches the shown identity the view counts as loading. */
  identity: string | null;
}

const initial: SummaryDocument = {
  text: null,
  seed: '',
  reload: 0,
  exists: false,
  unsaved: false,
  generating: false,
  saving: false,
  error: null,
  status: null,
  identity: null,
};

export function useSummaryDocument(identity: string) {
  const [doc, setDoc] = useState<SummaryDocument>(initial);
  const shown = useRef<string | null>(identity);
  const live = useRef<{ handle: EditorHandle | null; text: string }>({ handle: null, text: '' });
  const statusTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // Between a change of identity and its load starting, nothing of the previous one shows or saves.
  const current = doc.identity === identity ? doc : { ...initial, reload: doc.reload };
  const latest = useRef(current);
  latest.current = current;

  const patch = useCallback((change: Partial<SummaryDocument>) => setDoc((d) => ({ ...d, ...change })), []);

  /** Sets the status text; with `ms` it disappears after that long. */
  const showStatus = useCallback(
    (status: string | null, ms?: number) => {
      clearTimeout(statusTimer.current);
      patch({ status });
      if (ms) statusTimer.current = setTimeout(() => patch({ status: null }), ms);
    },
    [patch],
  );

  /** Starts afresh for a new identity: nothing loaded, nothing unsaved, no stored summary known. */
  const beginLoad = useCallback((identity: string) => {
    clearTimeout(statusTimer.current);
    live.current = { handle: null, text: '' };
    setDoc((d) => ({ ...initial, reload: d.reload, identity }));
  }, []);

  /** Puts a text into a fresh editor (after a load or a generation). */
  const takeText = useCallback((text: string, change: Partial<SummaryDocument> = {}) => {
    live.current = { handle: null, text };
    setDoc((d) => ({ ...d, text, seed: text, reload: d.reload + 1, unsaved: false, ...change }));
  }, []);

  useEffect(() => {
    shown.current = identity;
    return () => {
      shown.current = null;
      clearTimeout(statusTimer.current);
    };
  }, [identity]);

  /** True while the view still shows what `key` names. */
  const isShown = useCallback((key: string) => shown.current === key, []);

  const editorProps = {
    onChange: (text: string) => {
      live.current.text = text;
      if (!latest.current.unsaved) patch({ unsaved: true });
    },
    onEditorReady: (handle: EditorHandle) => {
      live.current.handle = handle;
    },
  };

  /** The editor's whole text as it is now. */
  const currentText = () => live.current.handle?.text() ?? live.current.text;

  /**
   * Stores the editor's text through `write` unless nothing is loaded, nothing changed or a save
   * is running. `afterWrite` runs after a successful write even when the view moved on.
   */
  async function saveText(write: (text: string) => Promise<unknown>, afterWrite?: () => void) {
    const now = latest.current;
    if (now.text === null || !now.unsaved || now.saving) return;
    const text = currentText();
    patch({ saving: true, error: null });
    try {
      await write(text);
    } catch (error) {
      if (isShown(identity)) patch({ saving: false, error: failureText(error, 'Could not save.') });
      return;
    }
    afterWrite?.();
    if (!isShown(identity)) return;
    // Typing during the save keeps the flag: those edits are not stored yet.
    patch({ saving: false, exists: true, text, unsaved: currentText() !== text });
    showStatus('Saved.', 2000);
  }

  /** Marks a generation as started; false while one runs or when the author keeps unsaved edits. */
  function beginGeneration(): boolean {
    const now = latest.current;
    if (now.generating) return false;
    if (now.unsaved && !window.confirm(DISCARD_QUESTION)) return false;
    patch({ generating: true, error: null });
    showStatus('Generating summary...');
    return true;
  }

  /** Ends a generation with its error, unless the view moved on. */
  function failGeneration(error: unknown) {
    if (!isShown(identity)) return;
    patch({ generating: false, error: failureText(error, 'Generation failed.') });
    showStatus(null);
  }

  return {
    doc: current,
    latest,
    patch,
    showStatus,
    beginLoad,
    takeText,
    isShown,
    editorProps,
    currentText,
    saveText,
    beginGeneration,
    failGeneration,
    /** The title field changed. */
    markEdited: () => patch({ unsaved: true }),
  };
}

/** Ctrl+S saves the view while it is shown and never reaches the web view or the workspace. */
export function useSaveShortcut(onSave: () => void) {
  const handler = useRef(onSave);
  handler.current = onSave;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.shiftKey || event.altKey || event.key.toLowerCase() !== 's') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      handler.current();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);
}

/** The chapter's file name without its `.md` ending, shown until (or instead of) its title. */
export function fileStem(chapterFile: string): string {
  return chapterFile.replace(/\.md$/i, '');
}
