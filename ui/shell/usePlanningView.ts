/**
 * The workspace's ties to the planning view: Ctrl+S and a save before a Global Replace reach the
 * planning form while it is shown (the shown document otherwise), the form's unsaved flag, and a
 * fresh load of the form when notes/outline.md changed under it (a Global Replace, a template
 * applied from project settings).
 */
import { useCallback, useRef, useState } from 'react';
import { useStore, type Store } from '../api/store';
import type { WorkspaceActions } from './workspaceActions';
import { shownDocument, type WorkspaceStore } from './workspaceState';

export const OUTLINE_RELPATH = 'notes/outline.md';

export function usePlanningView(store: WorkspaceStore, actions: WorkspaceActions, dirty: Store<boolean>) {
  const formSave = useRef<(() => Promise<boolean>) | null>(null);
  const [generation, setGeneration] = useState(0);

  /** Saves what the current view shows; true when it was written. */
  const saveShown = useCallback(async () => {
    const state = store.get();
    if (state.view === 'outline_planner') return formSave.current ? formSave.current() : false;
    return shownDocument(state) ? actions.saveOpenDocument() : false;
  }, [store, actions]);

  /** Saves every text with unsaved edits: the shown form, and the open document or its kept draft. */
  const saveAll = useCallback(async () => {
    if (store.get().view === 'outline_planner' && dirty.get() && !(await saveShown())) return false;
    return store.get().unsaved ? actions.saveOpenDocument() : true;
  }, [store, dirty, actions, saveShown]);

  const registerSave = useCallback((save: (() => Promise<boolean>) | null) => {
    formSave.current = save;
  }, []);

  /** After files changed on disk: a shown planning form whose outline changed loads it again. */
  const filesChanged = useCallback(
    (relpaths: string[]) => {
      if (store.get().view !== 'outline_planner' || !relpaths.includes(OUTLINE_RELPATH)) return false;
      dirty.set(false);
      setGeneration((was) => was + 1);
      return true;
    },
    [store, dirty],
  );

  return {
    saveShown,
    saveAll,
    registerSave,
    filesChanged,
    formKey: generation,
    /** The form's unsaved flag. */
    dirty: useStore(dirty),
    setDirty: dirty.set,
  };
}
