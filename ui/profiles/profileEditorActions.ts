/**
 * What the profile editor does: load the list of a type, open, edit, save, delete, create and
 * import profiles. Unsaved edits are never dropped without asking.
 */
import { failureText } from '../api/client';
import { openDialog } from '../api/host';
import { tagsFromText, tagsText } from './profileEdits';
import type { ProfileEditorStore } from './profileEditorState';
import { patch } from './profileEditorState';
import { isSummaryType } from './profileTypes';
import type { ProfileListEntry, ProfileRecord } from './profileRecord';
import * as profilesApi from './profilesApi';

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

  /** The open profile changes: a record (or none) becomes current with its own fresh state. */
  function becomeOpen(record: ProfileRecord | null) {
    const sameFile = record !== null && get().open?.filename === record.filename;
    patch(store, {
      open: record,
      unsaved: false,
      tagsText: tagsText(record?.tags ?? []),
      // What belonged to another profile (its focused section, its folded-in sources) goes.
      ...(sameFile ? {} : { focused: null, folded: [] }),
    });
  }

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

  async function save(): Promise<void> {
    const sent = get().open;
    if (!sent) return;
    try {
      const saved = await profilesApi.saveProfile(folderPath, sent);
      // Edits typed while the save ran stay in the editor, still unsaved.
      if (get().open === sent) becomeOpen(saved);
      const { list } = get();
      const listed = list.some((entry) => entry.filename === saved.filename);
      patch(store, {
        error: null,
        ...(listed && {
          list: inListOrder(
            saved.type,
            list.map((entry) => (entry.filename === saved.filename ? { ...entry, name: saved.name, role: saved.role, status: saved.status } : entry)),
          ),
        }),
      });
    } catch (error) {
      patch(store, { error: failureText(error) });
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
