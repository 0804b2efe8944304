/**
 * What the profile editor does: load the list of a type, open, edit, save, delete, create and
 * import profiles. Unsaved edits are never dropped without asking.
 */
import { changedOnDisk } from '../api/changedOnDisk';
import { failureText } from '../api/client';
import { openDialog } from '../api/host';
import { tagsFromText, tagsText } from './profileEdits';
import type { ProfileEditorStore } from './profileEditorState';
import { patch } from './profileEditorState';
import { isSummaryType } from './profileTypes';
import type { ProfileListEntry, ProfileRecord } from './profileRecord';
import * as profilesApi from './profilesApi';
import { profileContextText } from './profileText';

export interface EditorPorts {
  confirm(message: string): boolean;
  chooseFile(): Promise<string | null>;
}

export const browserPorts: EditorPorts = {
  confirm: (message) => window.confirm(message),
  async chooseFile() {
    const chosen = await openDialog({
      directory: false,
      multiple: false,
      title: 'Select a character profile to import',
      filters: [{ name: 'Markdown Profile', extensions: ['md'] }],
    });
    return Array.isArray(chosen) ? (chosen[0] ?? null) : chosen;
  },
};

export function discardQuestion(name: string): string {
  return `"${name || 'This profile'}" has unsaved changes. Discard them?`;
}

export function deleteQuestion(name: string): string {
  return `Delete "${name}"? This removes the profile file from disk and cannot be undone.`;
}

const byName = (a: ProfileListEntry, b: ProfileListEntry) => a.name.toLowerCase().localeCompare(b.name.toLowerCase());

/** Story profiles list by name; summaries keep the chapter and scene order the backend gave. */
function inListOrder(type: string, list: ProfileListEntry[]): ProfileListEntry[] {
  return isSummaryType(type) ? list : list.sort(byName);
}

export function createProfileEditorActions(store: ProfileEditorStore, folderPath: string, ports: EditorPorts = browserPorts) {
  const get = store.get;
  let listRequest = 0;
  let profileRequest = 0;

  /**
   * The open profile changes: a record (or none) becomes current with its own fresh state.
   * `sameProfile` says it is the open one read back (a save that moved the file included).
   */
  function becomeOpen(record: ProfileRecord | null, sameProfile = false) {
    const sameFile = sameProfile || (record !== null && get().open?.filename === record.filename);
    patch(store, {
      open: record,
      unsaved: false,
      conflict: null,
      tagsText: tagsText(record?.tags ?? []),
      // What belonged to another profile (its focused section, its folded-in sources) goes.
      ...(sameFile ? {} : { focused: null, folded: [], session: get().session + 1 }),
    });
  }

  const isOpen = (type: string, filename: string) => get().open?.type === type && get().open?.filename === filename;

  function mayDiscardEdits(): boolean {
    const { open, unsaved } = get();
    return !open || !unsaved || ports.confirm(discardQuestion(open.name));
  }

  async function loadList(): Promise<void> {
    const request = ++listRequest;
    const type = get().type;
    patch(store, { listLoading: true, error: null });
    becomeOpen(null);
    try {
      const list = await profilesApi.listProfiles(folderPath, type);
      if (request === listRequest) patch(store, { list });
    } catch (error) {
      if (request === listRequest) patch(store, { list: [], error: failureText(error) });
    } finally {
      if (request === listRequest) patch(store, { listLoading: false });
    }
  }

  function setType(type: string) {
    if (type === get().type || !mayDiscardEdits()) return;
    patch(store, { type });
    void loadList();
  }

  async function openEntry(entry: Pick<ProfileListEntry, 'type' | 'filename'>): Promise<void> {
    if (!mayDiscardEdits()) return;
    const request = ++profileRequest;
    patch(store, { profileLoading: true, error: null });
    try {
      const record = await profilesApi.loadProfile(folderPath, entry.type || get().type, entry.filename);
      if (request !== profileRequest) return;
      becomeOpen(record);
      patch(store, { folded: [] });
    } catch (error) {
      if (request === profileRequest) patch(store, { error: failureText(error) });
    } finally {
      if (request === profileRequest) patch(store, { profileLoading: false });
    }
  }

  /** The editor and the list follow a save: its new version, and its new file after a rename. */
  function followSaved(sent: ProfileRecord, saved: ProfileRecord) {
    const open = get().open;
    if (open === sent) {
      becomeOpen(saved, true);
    } else if (open && isOpen(sent.type, sent.filename)) {
      // Edits typed while the save ran stay in the editor, unsaved, based on what was just written.
      patch(store, { open: { ...open, filename: saved.filename, version: saved.version }, conflict: null });
    }
    const { list } = get();
    if (!list.some((entry) => entry.filename === sent.filename)) return;
    const updated = list.map((entry) =>
      entry.filename === sent.filename ? { ...entry, filename: saved.filename, name: saved.name, role: saved.role, status: saved.status } : entry,
    );
    patch(store, { list: inListOrder(saved.type, updated) });
  }

  /**
   * Saves the open profile, based on the version it was read at (or `baseVersion`). A file
   * changed on disk meanwhile is never written over: the author gets the "Changed on disk"
   * choices instead. Resolves true when the profile was saved.
   */
  async function save(baseVersion: string | null = get().open?.version ?? null): Promise<boolean> {
    const sent = get().open;
    // One save at a time: a second one would be based on the version the first replaces.
    if (!sent || get().saving) return false;
    patch(store, { saving: true });
    try {
      const saved = await profilesApi.saveProfile(folderPath, sent, baseVersion);
      followSaved(sent, saved);
      patch(store, { error: null });
      return true;
    } catch (error) {
      const disk = changedOnDisk(error);
      if (disk && isOpen(sent.type, sent.filename)) {
        const mine = disk.mine ?? profileContextText(sent);
        patch(store, { conflict: { type: sent.type, filename: sent.filename, disk: disk.content, diskVersion: disk.version, mine }, error: null });
      } else {
        patch(store, { error: failureText(error), conflict: null });
      }
      return false;
    } finally {
      patch(store, { saving: false });
    }
  }

  /** The author's answer to "Changed on disk": their text saved over the file, or the file's text. */
  async function resolveConflict(choice: 'reload' | 'keep'): Promise<void> {
    const conflict = get().conflict;
    if (!conflict || !isOpen(conflict.type, conflict.filename)) {
      patch(store, { conflict: null });
      return;
    }
    if (choice === 'keep') {
      await save(conflict.diskVersion);
      return;
    }
    try {
      const record = await profilesApi.loadProfile(folderPath, conflict.type, conflict.filename);
      if (isOpen(conflict.type, conflict.filename)) becomeOpen(record, true);
    } catch (error) {
      patch(store, { error: failureText(error), conflict: null });
    }
  }

  async function deleteEntry(entry: ProfileListEntry): Promise<void> {
    if (!ports.confirm(deleteQuestion(entry.name))) return;
    try {
      await profilesApi.deleteProfile(folderPath, entry.type || get().type, entry.filename);
    } catch (error) {
      patch(store, { error: failureText(error) });
      return;
    }
    patch(store, { list: get().list.filter((item) => item.filename !== entry.filename), error: null });
    if (get().open?.filename === entry.filename) becomeOpen(null);
  }

  function showForm() {
    patch(store, { form: { shown: true, name: '', role: '', creating: false } });
  }

  function setForm(change: Partial<{ name: string; role: string; shown: boolean }>) {
    patch(store, { form: { ...get().form, ...change } });
  }

  async function create(): Promise<void> {
    const { form, type } = get();
    const name = form.name.trim();
    if (!name || form.creating || !mayDiscardEdits()) return;
    patch(store, { form: { ...form, creating: true }, error: null });
    try {
      const record = await profilesApi.createProfile(folderPath, type, name, type === 'character' ? form.role.trim() : '');
      await loadList();
      becomeOpen(record);
      patch(store, { form: { shown: false, name: '', role: '', creating: false } });
    } catch (error) {
      patch(store, { error: failureText(error), form: { ...get().form, creating: false } });
    }
  }

  async function importFromFile(): Promise<void> {
    if (!mayDiscardEdits()) return;
    patch(store, { error: null });
    const path = await ports.chooseFile();
    if (!path) return;
    try {
      const record = await profilesApi.importProfile(folderPath, path);
      await loadList();
      becomeOpen(record);
    } catch (error) {
      patch(store, { error: failureText(error) });
    }
  }

  /** Any edit of the open record marks it unsaved. */
  function edit(change: (record: ProfileRecord) => ProfileRecord, options: { refreshTags?: boolean } = {}) {
    const open = get().open;
    if (!open) return;
    const next = change(open);
    patch(store, { open: next, unsaved: true, ...(options.refreshTags ? { tagsText: tagsText(next.tags) } : {}) });
  }

  function typeTags(text: string) {
    const open = get().open;
    if (!open) return;
    patch(store, { tagsText: text, open: { ...open, tags: tagsFromText(text) }, unsaved: true });
  }

  return {
    loadList,
    setType,
    openEntry,
    save,
    resolveConflict,
    dismissConflict: () => patch(store, { conflict: null }),
    deleteEntry,
    showForm,
    setForm,
    create,
    importFromFile,
    edit,
    typeTags,
    mayDiscardEdits,
    focusSection: (key: string, heading: string) => {
      const focused = get().focused;
      if (focused?.key !== key) patch(store, { focused: { key, heading } });
    },
    setError: (error: string | null) => patch(store, { error }),
    /** "Back to Writing": leaves only when nothing unsaved would be lost, or the author agrees. */
    back(onBack: () => void) {
      if (mayDiscardEdits()) onBack();
    },
  };
}

export type ProfileEditorActions = ReturnType<typeof createProfileEditorActions>;
