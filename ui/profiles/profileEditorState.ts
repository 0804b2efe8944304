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
  });
}

/** Merges a change into the store's state. */
export function patch(store: ProfileEditorStore, change: Partial<ProfileEditorState>) {
  store.set({ ...store.get(), ...change });
}
