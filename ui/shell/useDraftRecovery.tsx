/**
 * When a project opens, unsaved text that an earlier run kept in the journal and the files do not
 * hold is offered back, one document at a time: Restore, Compare or Discard.
 */
import { useCallback, useEffect, useState } from 'react';
import { useStore } from '../api/store';
import { failureText } from '../api/client';
import { readDocument } from './documentsApi';
import type { RecoveredProfile } from '../profiles';
import { discardDraft, profileOnDisk, recoveredDrafts, type RecoveredDraft as Recovered } from './draftsApi';
import { RecoveredDraft } from './RecoveredDraft';
import type { WorkspaceActions } from './workspaceActions';
import { outlineNote, styleGuideNote, type ProfileType } from './workspaceTypes';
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

/** The profile a journal entry belongs to ("profiles/<type>/<file>"); null for anything else. */
export function draftProfile(relpath: string): Omit<RecoveredProfile, 'text'> | null {
  const [folder, type, filename, ...rest] = relpath.split('/');
  return folder === 'profiles' && type && filename && rest.length === 0 ? { type, filename } : null;
}

/** The profile's name as the journal kept it, else its file name. */
function profileTitle(text: string, filename: string): string {
  try {
    const name: unknown = JSON.parse(text)?.name;
    return typeof name === 'string' && name.trim() ? name : filename;
  } catch {
    return filename;
  }
}

/**
 * The recovery question. `check()` runs once a project has opened (its chapter list read and its
 * first chapter shown), so a restore never races the project's own first load.
 */
export function useDraftRecovery(store: WorkspaceStore, actions: Pick<WorkspaceActions, 'restoreDraft' | 'setError' | 'openProfiles'>) {
  const state = useStore(store);
  const [found, setFound] = useState<Recovered[]>([]);
  // A profile restored: the profile editor opens it with this text.
  const [profile, setProfile] = useState<RecoveredProfile | null>(null);
  const takeProfile = useCallback(() => setProfile(null), []);
  const [disk, setDisk] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const root = state.project?.root_path ?? null;

  // Another project opened: what was found for the last one goes.
  useEffect(() => {
    setFound([]);
    setProfile(null);
  }, [state.generation]);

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
  const where = current ? draftProfile(current.relpath) : null;
  useEffect(() => {
    setDisk(null);
    if (!root || !current?.fileExists) return;
    const reading = doc ? readDocument(doc.kind, root, doc.filename).then((read) => read.content) : where && profileOnDisk(root, where.type, where.filename);
    reading?.then(setDisk).catch(() => undefined);
  }, [root, current?.relpath]);

  if (!root || !current) return { element: null, check, profile, takeProfile };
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

  function restore() {
    if (doc) return run(() => actions.restoreDraft(doc, current!.text));
    if (!where) return;
    setProfile({ ...where, text: current!.text });
    actions.openProfiles(where.type as ProfileType);
    next();
  }

  const element = (
    <RecoveredDraft
      title={doc?.title ?? (where ? profileTitle(current.text, where.filename) : current.relpath)}
      savedAtMs={current.savedAtMs}
      draft={current.text}
      disk={disk}
      canRestore={(doc !== null || where !== null) && current.fileExists}
      busy={busy}
      onRestore={() => void restore()}
      onDiscard={() => void run(() => discardDraft(root, current.relpath))}
      onClose={next}
    />
  );
  return { element, check, profile, takeProfile };
}
