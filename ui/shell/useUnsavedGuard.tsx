/**
 * Nothing typed is lost: the workspace's unsaved text is offered to the close question and the
 * journal of unsaved text; closing the window (its close button, Ctrl+Q), leaving the project and
 * closing a browser tab ask first; when the app must end at once (SIGTERM, logout) the journal is
 * written out before the window goes.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from '../api/client';
import { closeRequestEvent, closeWindow, hasHostBridge, setCloseGuard, terminateEvent } from '../api/host';
import {
  addUnsavedSource,
  allUnsavedTexts,
  discardAllUnsaved,
  hasUnsavedWork,
  noteUnsavedChange,
  saveAllUnsaved,
  unsavedChanges,
} from '../kit/unsavedWork';
import { CloseQuestion, type CloseChoice } from './CloseQuestion';
import { createDraftJournal } from './draftJournal';
import { documentRelpath, unsavedDocumentText, type WorkspaceStore } from './workspaceState';

/** The workspace's own unsaved document, read through the one accessor of its unsaved text. */
function useWorkspaceSource(store: WorkspaceStore, save: () => Promise<boolean>) {
  useEffect(() => {
    const remove = addUnsavedSource({
      texts() {
        const state = store.get();
        const doc = unsavedDocumentText(state);
        return doc && state.project ? [{ root: state.project.root_path, relpath: documentRelpath(doc), title: doc.title, text: doc.text }] : [];
      },
      save,
      discard: () => store.update({ unsaved: false, draft: null }),
    });
    const unsubscribe = store.subscribe(noteUnsavedChange);
    return () => {
      unsubscribe();
      remove();
    };
  }, [store, save]);
}

interface Pending {
  then(): void;
}

export function useUnsavedGuard(store: WorkspaceStore, save: () => Promise<boolean>) {
  useWorkspaceSource(store, save);
  const [journal] = useState(() => createDraftJournal(allUnsavedTexts));
  const [pending, setPending] = useState<Pending | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const guarded = useRef<boolean | null>(null);

  // Every change may be a keystroke: the journal writes it shortly, the host learns whether to ask.
  useEffect(() => {
    const onChange = () => {
      const unsaved = allUnsavedTexts();
      journal.changed(unsaved);
      const on = unsaved.length > 0;
      if (guarded.current !== on) {
        guarded.current = on;
        void setCloseGuard(on).catch(() => undefined);
      }
    };
    onChange();
    const unsubscribe = unsavedChanges.subscribe(onChange);
    return () => {
      unsubscribe();
      journal.stop();
    };
  }, [journal]);

  /** Runs `then` at once without unsaved work, else after the author answered Save or Don't Save. */
  const confirmLeave = useCallback((then: () => void) => {
    if (!hasUnsavedWork()) return then();
    setError(null);
    setPending({ then });
  }, []);

  useEffect(() => {
    const onCloseRequest = () => confirmLeave(() => void closeWindow());
    // The app must end now: keep the unsaved text in the journal, then let the window go.
    const onTerminate = () => void journal.flush().finally(() => void closeWindow());
    // A browser tab: the browser asks its own question; the journal keeps the text meanwhile.
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (hasHostBridge() || !hasUnsavedWork()) return;
      void journal.flush();
      event.preventDefault();
      event.returnValue = '';
    };
    // Ctrl+Q reaches the host's window first; keys sent to the page alone (automation) land here.
    const onKey = (event: KeyboardEvent) => {
      if (!hasHostBridge() || !event.ctrlKey || event.shiftKey || event.altKey || event.key.toLowerCase() !== 'q') return;
      event.preventDefault();
      onCloseRequest();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener(closeRequestEvent, onCloseRequest);
    window.addEventListener(terminateEvent, onTerminate);
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener(closeRequestEvent, onCloseRequest);
      window.removeEventListener(terminateEvent, onTerminate);
      window.removeEventListener('beforeunload', onBeforeUnload);
    };
  }, [confirmLeave, journal]);

  async function answer(choice: CloseChoice) {
    const leave = pending;
    if (!leave) return;
    if (choice === 'cancel') return setPending(null);
    setBusy(true);
    try {
      if (choice === 'save') {
        if (!(await saveAllUnsaved()) || hasUnsavedWork()) {
          setError('Not everything could be saved; nothing was closed.');
          return;
        }
        await journal.flush();
      } else {
        const dropped = allUnsavedTexts();
        discardAllUnsaved();
        await journal.forget(dropped);
      }
      setPending(null);
      leave.then();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  }

  const question = pending && (
    <CloseQuestion titles={allUnsavedTexts().map((item) => item.title)} busy={busy} error={error} onChoice={(choice) => void answer(choice)} />
  );
  return { question, confirmLeave, journal };
}
