/** The backend's version operations: what is on disk now, a document's history, one old version. */
import { api } from '../api/client';

export type DocumentKind = 'chapter' | 'note';

export interface DocumentAddress {
  kind: DocumentKind;
  folderPath: string;
  filename: string;
}

/** One kept version of a document, newest first in a list. */
export interface HistoryEntry {
  id: string;
  saved_at: string;
  words: number;
}

export interface HistoryUsage {
  bytes: number;
  limit_bytes: number;
  versions: number;
}

const query = ({ kind, folderPath, filename }: DocumentAddress) => ({ kind, folder_path: folderPath, filename });

/** The version of the file on disk now, or null when the file is gone. */
export async function diskVersion(doc: DocumentAddress): Promise<string | null> {
  const reply = await api.get<{ version?: unknown; exists?: unknown }>('/api/documents/version', { fallback: 'Failed to check the file.' }, query(doc));
  return reply?.exists === false || typeof reply?.version !== 'string' ? null : reply.version;
}

export async function listHistory(doc: DocumentAddress): Promise<HistoryEntry[]> {
  const reply = await api.get<unknown>(
    '/api/documents/history',
    { fallback: 'Failed to load the history.', unreachable: 'Could not load the history.' },
    query(doc),
  );
  return Array.isArray(reply) ? (reply as HistoryEntry[]) : [];
}

export async function readHistoryVersion(doc: DocumentAddress, id: string): Promise<string> {
  const reply = await api.get<{ content?: unknown }>(
    '/api/documents/history-version',
    { fallback: 'Failed to load that version.', unreachable: 'Could not load that version.' },
    { ...query(doc), id },
  );
  return typeof reply?.content === 'string' ? reply.content : '';
}

export function historyUsage(folderPath: string): Promise<HistoryUsage> {
  return api.get<HistoryUsage>('/api/documents/history-usage', { fallback: 'Failed to read the history size.' }, { folder_path: folderPath });
}
