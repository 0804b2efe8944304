/**
 * Saving the open document and keeping it safe beside other editors: every save names the version
 * it was based on, a file changed behind the author's back is never written over silently, a
 * change on disk is noticed while the document is open, and an old version is restored as an
 * ordinary save.
 */
import { changedOnDisk } from '../api/changedOnDisk';
import type { DiskDocument } from './documentsApi';
import { readDocument, restoreDocumentVersion, writeDocument } from './documentsApi';
import type { Questions } from './questions';
import { diskVersion } from '../versions';
import {
  isOpenDocument,
  recordPatch,
  recordVersion,
  sameDocument,
  shownDocument,
  unsavedDocument,
  type DocumentRef,
  type WorkspaceState,
  type WorkspaceStore,
} from './workspaceState';

interface SaveContext {
  store: WorkspaceStore;
  questions: Questions;
  stillOpen(generation: number): boolean;
  showError(generation: number, error: unknown): void;
  takeLoaded(doc: DocumentRef, disk: DiskDocument, extra: Partial<WorkspaceState>): void;
}

export function restoreQuestion(title: string): string {
  return `"${title}" has unsaved changes. Restore this version anyway? Your unsaved changes will be lost.`;
}

/** Asked before a feature that reads the files on disk (export, Reader Mode) while edits are unsaved. */
export function saveFirstQuestion(feature: string, files: readonly string[]): string {
  return `${files.join(', ')} ${files.length === 1 ? 'has' : 'have'} unsaved changes. ${feature} reads the files on disk. Save them first? (Cancel goes on without them: your latest edits are left out.)`;
}

export function reloadedNotice(title: string): string {
  return `"${title}" changed on disk and was reloaded.`;
}

/** The document Ctrl+S writes: the shown one, or the one whose draft waits for its editor. */
function saveTarget(state: WorkspaceState): DocumentRef | null {
  return shownDocument(state) ?? (state.draft && isOpenDocument(state, state.draft) ? state.draft : null);
}

export function createDocumentSaves({ store, questions, stillOpen, showError, takeLoaded }: SaveContext) {
  const get = store.get;
  /** A save on its way; the disk check waits for it, or it would take our own write for a stranger's. */
  let saving = 0;

  /**
   * Writes `written` as `target`, based on the version of its text of record (or `baseVersion`).
   * A refused save (the file changed) opens the conflict question and keeps the text unsaved.
   */
  async function write(target: DocumentRef, written: string, baseVersion = recordVersion(get(), target.kind), send = writeDocument) {
    const { project, generation } = get();
    if (!project) return null;
    store.update({ error: null });
    saving++;
    try {
      return await send(target.kind, project.root_path, target.filename, written, baseVersion);
    } catch (error) {
      const disk = changedOnDisk(error);
      if (disk && stillOpen(generation) && isOpenDocument(get(), target)) {
        store.update({ conflict: { doc: target, disk: disk.content, diskVersion: disk.version, fromSave: true } });
      } else {
        showError(generation, error);
      }
      return undefined;
    } finally {
      saving--;
    }
  }

  /** Writes the open document; true when it was written. Ctrl+S writes even an unchanged text. */
  async function saveOpenDocument(baseVersion?: string | null): Promise<boolean> {
    const state = get();
    const { editor, generation } = state;
    const target = saveTarget(state);
    if (!state.project || !target) return false;
    const fromEditor = editor !== null && sameDocument(state.editorDoc, shownDocument(state));
    if (!fromEditor && !state.draft) return false;
    const written = fromEditor ? editor.text() : state.draft!.text;

    const version = await write(target, written, baseVersion === undefined ? recordVersion(state, target.kind) : baseVersion);
    if (version === undefined) return false;
    if (!stillOpen(generation) || !isOpenDocument(get(), target)) return true;

    store.update((now) => {
      // Typing during the save keeps the document unsaved: only the text that was written is saved.
      const stillEdited = fromEditor ? now.editor !== editor || editor.text() !== written : now.draft?.text !== written;
      return {
        ...recordPatch(target.kind, written, version),
        saves: now.saves + 1,
        conflict: null,
        ...(stillEdited ? {} : { unsaved: false, draft: fromEditor ? now.draft : null }),
      };
    });
    return true;
  }

  /** The author's answer to the conflict question. */
  async function resolveConflict(choice: 'reload' | 'keep'): Promise<boolean> {
    const conflict = get().conflict;
    if (!conflict || !isOpenDocument(get(), conflict.doc)) {
      store.update({ conflict: null });
      return false;
    }
    if (choice === 'reload') {
      if (conflict.disk === null) return false;
      takeLoaded(conflict.doc, { content: conflict.disk, version: conflict.diskVersion }, {});
      return true;
    }
    // Keep mine: write over what is on disk now, and nothing newer.
    return saveOpenDocument(conflict.diskVersion);
  }

  /**
   * Asks whether the shown document changed on disk. Without unsaved edits a change is reloaded
   * quietly with a notice; with them, the conflict question opens. Quiet on failure.
   */
  async function checkDisk(): Promise<void> {
    const before = get();
    const doc = shownDocument(before);
    if (!doc || !before.project || before.conflict || saving > 0) return;
    const address = { kind: doc.kind, folderPath: before.project.root_path, filename: doc.filename };
    try {
      const version = await diskVersion(address);
      const now = get();
      const same = () => sameDocument(shownDocument(get()), doc) && get().loads === before.loads && !get().conflict && saving === 0;
      if (!same() || version === recordVersion(now, doc.kind)) return;
      if (version === null) {
        store.update({ conflict: { doc, disk: null, diskVersion: null, fromSave: false } });
        return;
      }
      const disk = await readDocument(doc.kind, address.folderPath, doc.filename);
      if (!same()) return;
      if (get().unsaved) {
        store.update({ conflict: { doc, disk: disk.content, diskVersion: disk.version, fromSave: false } });
      } else {
        takeLoaded(doc, disk, { notice: reloadedNotice(doc.title) });
      }
    } catch {
      // A check that fails says nothing; the next one, or the next save, will.
    }
  }

  /**
   * Restores an old version of the shown document: an ordinary save of its text, so the version
   * it replaces is kept too. Asks first when there are unsaved edits.
   */
  async function restoreVersion(content: string): Promise<boolean> {
    const state = get();
    const doc = shownDocument(state);
    if (!doc) return false;
    const pending = unsavedDocument(state);
    if (pending && !questions.confirm(restoreQuestion(pending.title))) return false;
    const { generation } = state;
    const version = await write(doc, content, undefined, restoreDocumentVersion);
    if (version === undefined) return false;
    if (stillOpen(generation) && isOpenDocument(get(), doc)) {
      takeLoaded(doc, { content, version }, { saves: get().saves + 1 });
    }
    return true;
  }

  return {
    saveOpenDocument: () => saveOpenDocument(),
    resolveConflict,
    dismissConflict: () => store.update({ conflict: null }),
    checkDisk,
    restoreVersion,
    clearNotice: () => store.update({ notice: null }),
  };
}
