/** The whole manuscript for reading (GET /api/documents/manuscript-content). */
import { api } from '../api/client';
import type { ManuscriptChapter } from './manuscriptHtml';

export function loadManuscript(projectPath: string): Promise<ManuscriptChapter[]> {
  // Without `unreachable`, a request that cannot be sent shows the failure's own text.
  return api.get<ManuscriptChapter[]>('/api/documents/manuscript-content', { fallback: 'Load failed' }, { folder_path: projectPath });
}
