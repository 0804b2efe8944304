/**
 * The profile editor's unsaved profile, reported to the close question and the journal of unsaved
 * text like any unsaved document; a profile recovered from the journal opens here, unsaved.
 */
import { useEffect, useRef } from 'react';
import { addUnsavedSource, noteUnsavedChange, recordDraftText } from '../kit/unsavedWork';
import type { ProfileEditorActions } from './profileEditorActions';
import { patch, type ProfileEditorStore } from './profileEditorState';
import type { ProfileRecord } from './profileRecord';

/** A profile the journal kept: which file, and the journal's text of its record. */
export interface RecoveredProfile {
  type: string;
  filename: string;
  text: string;
}

/** The profile's file inside the project, as the journal names it. */
export const profileRelpath = (record: Pick<ProfileRecord, 'type' | 'filename'>) => `profiles/${record.type}/${record.filename}`;

/** The record the journal's text holds; null unless it is a whole record of that very file. */
export function profileFromDraft(text: string, where: Pick<RecoveredProfile, 'type' | 'filename'>): ProfileRecord | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const record = value as Partial<ProfileRecord>;
  const whole =
    record.type === where.type &&
    record.filename === where.filename &&
    typeof record.name === 'string' &&
    Array.isArray(record.tags) &&
    record.sections !== null &&
    typeof record.sections === 'object';
  return whole ? (record as ProfileRecord) : null;
}

export function useUnsavedProfile(
  store: ProfileEditorStore,
  actions: ProfileEditorActions,
  root: string,
  recovered: RecoveredProfile | null | undefined,
  onRecoveredTaken: (() => void) | undefined,
) {
  useEffect(() => {
    const remove = addUnsavedSource({
      texts() {
        const { open, unsaved } = store.get();
        if (!open || !unsaved) return [];
        return [{ root, relpath: profileRelpath(open), title: open.name || open.filename, text: recordDraftText(open) }];
      },
      async save() {
        await actions.save();
        return !store.get().unsaved;
      },
      discard: () => patch(store, { unsaved: false }),
    });
    const unsubscribe = store.subscribe(noteUnsavedChange);
    return () => {
      unsubscribe();
      remove();
    };
  }, [store, actions, root]);

  const taken = useRef(onRecoveredTaken);
  taken.current = onRecoveredTaken;
  // The recovered text goes into the editor as an edit of the profile: unsaved until saved.
  useEffect(() => {
    if (!recovered) return;
    taken.current?.();
    const record = profileFromDraft(recovered.text, recovered);
    if (!record) {
      patch(store, { error: 'The recovered profile could not be read; the journal keeps it.' });
      return;
    }
    void actions.openEntry(recovered).then(() => {
      if (store.get().open?.filename === recovered.filename) actions.edit(() => record, { refreshTags: true });
    });
  }, [recovered, store, actions]);
}
