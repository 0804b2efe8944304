/** The profile editor screen's state, in one store the screen and its actions share. */
import { createStore, type Store } from '../api/store';
import type { AuditFlag } from './profilesApi';
import type { ProfileListEntry, ProfileRecord } from './profileRecord';

export interface FocusedSection {
  key: string;
  heading: string;
}

export interface NewProfileForm {
  shown: boolean;
  name: string;
  role: string;
  creating: boolean;
}

export interface AuditState {
  shown: boolean;
  running: boolean;
  flags: AuditFlag[];
}

/** A save refused because the profile's file changed on disk: what is there now, and the author's text. */
export interface ProfileConflict {
  type: string;
  filename: string;
  /** The file on disk now; null when it is gone. */
  disk: string | null;
  diskVersion: string | null;
  /** The author's profile as the refused save would have written it. */
  mine: string;
}

export interface ProfileEditorState {
  type: string;
  list: ProfileListEntry[];
  listLoading: boolean;
  open: ProfileRecord | null;
  profileLoading: boolean;
  unsaved: boolean;
  error: string | null;
  form: NewProfileForm;
  focused: FocusedSection | null;
  /** The tags field's text: exactly as typed while the author types. */
  tagsText: string;
  /** A section key, `full_summary`, or null. */
  generating: string | null;
  /** Relationship profiles the last full summary folded in. */
  folded: string[];
  audit: AuditState;
  conflict: ProfileConflict | null;
  saving: boolean;
  /** Counts the profiles opened in turn: a save that renames the file keeps the count. */
  session: number;
}

export type ProfileEditorStore = Store<ProfileEditorState>;

export function createProfileEditorStore(initialType: string): ProfileEditorStore {
  return createStore<ProfileEditorState>({
    type: initialType,
    list: [],
    listLoading: false,
    open: null,
    profileLoading: false,
    unsaved: false,
    error: null,
    form: { shown: false, name: '', role: '', creating: false },
    focused: null,
    tagsText: '',
    generating: null,
    folded: [],
    audit: { shown: false, running: false, flags: [] },
    conflict: null,
    saving: false,
    session: 0,
  });
}

/** Merges a change into the store's state. */
export function patch(store: ProfileEditorStore, change: Partial<ProfileEditorState>) {
  store.set({ ...store.get(), ...change });
}
