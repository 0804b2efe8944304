/**
 * When a project opens, unsaved text that an earlier run kept in the journal and the files do not
 * hold is offered back, one document at a time: Restore, Compare or Discard.
 */
import { useCallback, useEffect, useState } from 'react';
import { useStore } from '../api/store';
import { failureText } from '../api/client';
import { readDocument } from './documentsApi';
import { discardDraft, recoveredDrafts, type RecoveredDraft as Recovered } from './draftsApi';
import { RecoveredDraft } from './RecoveredDraft';
import type { WorkspaceActions } from './workspaceActions';
import { outlineNote, styleGuideNote } from './workspaceTypes';
import type { DocumentRef, WorkspaceState, WorkspaceStore } from './workspaceState';

/** The chapter or note a journal entry belongs to; null for anything else (a profile). */
export function draftDocument(relpath: string, state: Pick<WorkspaceState, 'chapters'>): DocumentRef | null {
  const slash = relpath.indexOf('/');
  const folder = relpath.slice(0, slash);
  const filename = relpath.slice(slash + 1);
  if (!filename || filename.includes('/')) return null;
  if (folder === 'manuscript') {
    const chapter = state.chapters.find((entry) => entry.filename === filename);
    return { kind: 'chapter', filename, title: chapter?.title ?? filename };
  }
  if (folder === 'notes') {
    const known = [outlineNote, styleGuideNote].find((note) => note.filename === filename);
    return { kind: 'note', filename, title: known?.title ?? filename };
  }
  return null;
}

/**
 * The recovery question. `check()` runs once a project has opened (its chapter list read and its
 * first chapter shown), so a restore never races the project's own first load.
 */
export function useDraftRecovery(store: WorkspaceStore, actions: Pick<WorkspaceActions, 'restoreDraft' | 'setError'>) {
  const state = useStore(store);
  const [found, setFound] = useState<Recovered[]>([]);
  const [disk, setDisk] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const root = state.project?.root_path ?? null;

  // Another project opened: what was found for the last one goes.
  useEffect(() => setFound([]), [state.generation]);

  const check = useCallback(async () => {
    const { project, generation } = store.get();
    if (!project) return;
    try {
      const drafts = await recoveredDrafts(project.root_path);
      if (store.get().generation === generation) setFound(drafts);
    } catch {
      // Nothing to offer when the journal cannot be read; the entries stay for the next open.
    }
  }, [store]);

  const current = root ? found[0] : undefined;
  const doc = current ? draftDocument(current.relpath, state) : null;
  useEffect(() => {
    setDisk(null);
    if (!root || !doc || !current?.fileExists) return;
    readDocument(doc.kind, root, doc.filename)
      .then((read) => setDisk(read.content))
      .catch(() => undefined);
  }, [root, current?.relpath]);

  if (!root || !current) return { element: null, check };
  const next = () => setFound((list) => list.slice(1));

  async function run(work: () => Promise<unknown>) {
    setBusy(true);
    try {
      await work();
      next();
    } catch (error) {
      actions.setError(failureText(error));
    } finally {
      setBusy(false);
    }
  }

  const element = (
    <RecoveredDraft
      title={doc?.title ?? current.relpath}
      savedAtMs={current.savedAtMs}
      draft={current.text}
      disk={disk}
      canRestore={doc !== null && current.fileExists}
      busy={busy}
      onRestore={() => void run(() => actions.restoreDraft(doc!, current.text))}
      onDiscard={() => void run(() => discardDraft(root, current.relpath))}
      onClose={next}
    />
  );
  return { element, check };
}
