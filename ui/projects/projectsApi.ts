/** Project, series and recent-list operations of the project home and the project switcher. */
import { ApiFailure, api } from '../api/client';
import type { ProjectRecord } from '../api/records';

export interface RecentProjectEntry {
  project_id: string;
  title: string;
  root_path: string;
  story_type: string;
  series_name: string;
  last_opened: string;
  exists: boolean;
}

export interface SeriesBook {
  project_id: string;
  title: string;
  folder_name: string;
  root_path: string;
}

export interface FolderInspection {
  kind: string;
  path: string;
  title?: string;
  books?: SeriesBook[];
}

/**
 * The recent list; a failed reply, or one that is not an array, is an empty list. Throws ApiFailure
 * (without a status) only when nothing answered, so a caller can wait for a backend still starting.
 */
export async function loadRecentProjects(): Promise<RecentProjectEntry[]> {
  try {
    const reply = await api.get<unknown>('/api/projects/recent', { fallback: '' });
    return Array.isArray(reply) ? (reply as RecentProjectEntry[]) : [];
  } catch (error) {
    if (error instanceof ApiFailure && error.status === undefined) throw error;
    return [];
  }
}

/** The recent list; any failure at all is an empty list. */
export async function fetchRecentProjects(): Promise<RecentProjectEntry[]> {
  return loadRecentProjects().catch(() => []);
}

/** The vault folder of the settings; empty when unknown. */
export async function fetchVaultRoot(): Promise<string> {
  try {
    const reply = await api.get<{ vault_root?: unknown }>('/api/settings', { fallback: '' });
    return typeof reply?.vault_root === 'string' ? reply.vault_root : '';
  } catch {
    return '';
  }
}

export function openProjectFolder(folderPath: string, fallback = 'Failed to open project.', unreachable?: string) {
  return api.post<ProjectRecord>('/api/projects/open', { folder_path: folderPath }, { fallback, unreachable });
}

export interface NewBook {
  title: string;
  description: string;
  story_type: string;
}

export function createProject(book: NewBook) {
  return api.post<ProjectRecord>('/api/projects/create', { folder_path: '', ...book }, { fallback: 'Failed to create project.' });
}

export interface NewSeries {
  name: string;
  genre: string;
  tone: string;
  content_mode: string;
}

export async function createSeries(series: NewSeries): Promise<string> {
  const reply = await api.post<{ root_path: string }>(
    '/api/series/create',
    { folder_path: '', ...series },
    { fallback: 'Failed to create series.' },
  );
  return reply.root_path;
}

export function createBookInSeries(seriesPath: string, book: NewBook) {
  return api.post<ProjectRecord>(
    '/api/projects/create-in-series',
    { series_path: seriesPath, ...book },
    { fallback: 'Failed to create book in series.' },
  );
}

export function inspectFolder(path: string) {
  return api.get<FolderInspection>('/api/projects/inspect-folder', { fallback: 'Could not inspect that folder.' }, { path });
}

export async function forgetRecentProject(projectId: string): Promise<void> {
  await api.del(`/api/projects/recent/${encodeURIComponent(projectId)}`, {
    fallback: 'Failed to remove from recent list.',
    unreachable: 'Could not remove from list.',
  });
}
