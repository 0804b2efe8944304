/**
 * The workspace's ties to the planning view: Ctrl+S and a save before a Global Replace reach the
 * planning form while it is shown (the open document otherwise), and the form loads afresh when
 * notes/outline.md changed under it (a Global Replace, a template applied from project settings).
 */
import { useCallback, useRef, useState } from 'react';
import type { WorkspaceActions } from './workspaceActions';
import type { WorkspaceStore } from './workspaceState';

export const OUTLINE_RELPATH = 'notes/outline.md';

export function usePlanningView(store: WorkspaceStore, actions: WorkspaceActions) {
  const formSave = useRef<(() => Promise<boolean>) | null>(null);
  const [generation, setGeneration] = useState(0);

  /** Saves what the current view shows; true when it was written. */
  const saveShown = useCallback(
    () => (store.get().view === 'outline_planner' && formSave.current ? formSave.current() : actions.saveOpenDocument()),
    [store, actions],
  );

  const registerSave = useCallback((save: (() => Promise<boolean>) | null) => {
    formSave.current = save;
  }, []);

  /** After files changed on disk: a shown planning form whose outline changed loads it again. */
  const filesChanged = useCallback(
    (relpaths: string[]) => {
      if (store.get().view !== 'outline_planner' || !relpaths.includes(OUTLINE_RELPATH)) return false;
      actions.setUnsaved(false);
      setGeneration((was) => was + 1);
      return true;
    },
    [store, actions],
  );

  return { saveShown, registerSave, filesChanged, formKey: generation };
}
