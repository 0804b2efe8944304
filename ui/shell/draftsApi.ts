/** The journal of unsaved text on the backend: keep, discard and list a project's drafts. */
import { api } from '../api/client';
import { recordDraftText } from '../kit/unsavedWork';

const texts = {
  keep: { fallback: 'Could not keep the unsaved text as a draft.' },
  discard: { fallback: 'Could not clear the kept draft.' },
  list: { fallback: 'Could not look for recovered drafts.' },
  profile: { fallback: 'Could not read the profile to compare.' },
};

/** Unsaved text kept by an earlier run that the file on disk does not hold. */
export interface RecoveredDraft {
  relpath: string;
  text: string;
  /** When it was kept, in milliseconds since 1970. */
  savedAtMs: number;
  fileExists: boolean;
}

export function keepDraft(root: string, relpath: string, text: string) {
  return api.put('/api/drafts', { folder_path: root, relpath, text }, texts.keep);
}

export function discardDraft(root: string, relpath: string) {
  return api.post('/api/drafts/discard', { folder_path: root, relpath }, texts.discard);
}

export async function recoveredDrafts(root: string): Promise<RecoveredDraft[]> {
  const reply = await api.get<unknown>('/api/drafts', texts.list, { folder_path: root });
  if (!Array.isArray(reply)) return [];
  return reply.flatMap((item: Record<string, unknown>) =>
    typeof item?.relpath === 'string' && typeof item.text === 'string' && typeof item.saved_at_ms === 'number'
      ? [{ relpath: item.relpath, text: item.text, savedAtMs: item.saved_at_ms, fileExists: item.file_exists === true }]
      : [],
  );
}

/** A profile's file as the journal writes a profile, so the two compare line by line. */
export async function profileOnDisk(root: string, type: string, filename: string): Promise<string> {
  return recordDraftText(await api.get<unknown>('/api/profiles/profile', texts.profile, { folder_path: root, type, filename }));
}
