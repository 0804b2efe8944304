/** Project search and replace on the backend: find, replace and restore (undo). */
import { api } from '../api/client';

export interface SearchHit {
  line: number;
  /** Where the match starts inside `context_match` (UTF-16 units, as JavaScript counts). */
  col: number;
  match_length: number;
  context_before: string;
  context_match: string;
  context_after: string;
}

export interface FileMatches {
  file_relpath: string;
  count: number;
  hits: SearchHit[];
}

export interface SearchResult {
  matches: FileMatches[];
  total_hits: number;
  /** More hits than the backend lists; the rest are only counted. */
  truncated?: boolean;
}

export interface ReplaceSelection {
  file_relpath: string;
  hit_indices: number[];
}

/** A file a replace could not change; it was left as it was. */
export interface ReplaceFailure {
  file_relpath: string;
  reason: string;
}

export interface ReplaceResult {
  snapshot_dir: string;
  files_modified: number;
  replacements_made: number;
  /** The files it changed (the snapshot holds exactly these). */
  files?: string[];
  /** Files it could not change, when it failed part-way. */
  failed?: ReplaceFailure[];
}

export interface SearchRequest {
  query: string;
  case_sensitive: boolean;
  whole_word: boolean;
}

export function findInProject(projectPath: string, request: SearchRequest): Promise<SearchResult> {
  return api.post<SearchResult>(
    '/api/search/find',
    { project_path: projectPath, ...request },
    { fallback: 'Search failed.', unreachable: 'Search failed.' },
  );
}

export function replaceInProject(
  projectPath: string,
  request: SearchRequest & { replacement: string; selections: ReplaceSelection[] },
): Promise<ReplaceResult> {
  return api.post<ReplaceResult>(
    '/api/search/replace',
    { project_path: projectPath, ...request },
    { fallback: 'Replace failed.', unreachable: 'Replace failed.' },
  );
}

export function restoreSnapshot(projectPath: string, snapshotDir: string): Promise<unknown> {
  return api.post(
    '/api/search/restore',
    { project_path: projectPath, snapshot_dir: snapshotDir },
    { fallback: 'Restore failed.', unreachable: 'Undo failed.' },
  );
}
