/** Reading a save the backend refused because the file changed on disk since it was read. */
import { ApiFailure } from './client';

export interface ChangedOnDisk {
  /** The file's text on disk now; null when the file is gone. */
  content: string | null;
  version: string | null;
  /** The author's text as the refused save would have written it, when the reply gives it. */
  mine: string | null;
}

/** What a refused save says is on disk now, or null when the failure was something else. */
export function changedOnDisk(error: unknown): ChangedOnDisk | null {
  if (!(error instanceof ApiFailure) || error.status !== 409) return null;
  const payload = error.payload as { content?: unknown; version?: unknown; mine?: unknown } | undefined;
  if (typeof payload?.content !== 'string' && payload?.content !== null) return null;
  return {
    content: typeof payload.content === 'string' ? payload.content : null,
    version: typeof payload.version === 'string' ? payload.version : null,
    mine: typeof payload.mine === 'string' ? payload.mine : null,
  };
}
