/** The document and outline operations the workspace calls, each with its failure texts. */
import { api } from '../api/client';
import type { ChapterEntry } from '../api/records';

const texts = {
  list: { fallback: 'Failed to load chapter list.', unreachable: 'Could not load project chapters.' },
  chapter: { fallback: 'Failed to load chapter.', unreachable: 'Could not load chapter.' },
  note: { fallback: 'Failed to load note.', unreachable: 'Could not load note.' },
  save: { fallback: 'Save failed.', unreachable: 'Could not save.' },
  create: { fallback: 'Failed to create chapter.', unreachable: 'Could not create chapter.' },
  rename: { fallback: 'Rename failed.', unreachable: 'Could not rename chapter.' },
  remove: { fallback: 'Delete failed.', unreachable: 'Could not delete chapter.' },
  template: { fallback: 'Failed to apply template.', unreachable: 'Could not apply template.' },
};

export type DocumentKind = 'chapter' | 'note';

export async function listChapters(folderPath: string): Promise<ChapterEntry[]> {
  const reply = await api.get<unknown>('/api/documents/chapters', texts.list, { folder_path: folderPath });
  return Array.isArray(reply) ? (reply as ChapterEntry[]) : [];
}

/** A document as read from disk: its text and the version (a hash of the bytes) it had. */
export interface DiskDocument {
  content: string;
  version: string | null;
}

export async function readDocument(kind: DocumentKind, folderPath: string, filename: string): Promise<DiskDocument> {
  const reply = await api.get<{ content?: unknown; version?: unknown }>(
    `/api/documents/${kind}`,
    kind === 'chapter' ? texts.chapter : texts.note,
    { folder_path: folderPath, filename },
  );
  return {
    content: typeof reply?.content === 'string' ? reply.content : '',
    version: typeof reply?.version === 'string' ? reply.version : null,
  };
}

/**
 * Writes a document; with `baseVersion` the backend refuses (409) when the file on disk is no
 * longer that version. Resolves with the new version. `restoresVersion` says the text is a version
 * from the history written back, which is no writing of the author's day.
 */
export async function writeDocument(
  kind: DocumentKind,
  folderPath: string,
  filename: string,
  content: string,
  baseVersion: string | null = null,
  restoresVersion = false,
): Promise<string | null> {
  const body = {
    folder_path: folderPath,
    filename,
    content,
    ...(baseVersion ? { base_version: baseVersion } : {}),
    ...(restoresVersion ? { restores_version: true } : {}),
  };
  const reply = await api.post<{ version?: unknown }>(`/api/documents/${kind}`, body, texts.save);
  return typeof reply?.version === 'string' ? reply.version : null;
}

/** Writes a version from the history back, as writeDocument does. */
export function restoreDocumentVersion(
  kind: DocumentKind,
  folderPath: string,
  filename: string,
  content: string,
  baseVersion: string | null = null,
): Promise<string | null> {
  return writeDocument(kind, folderPath, filename, content, baseVersion, true);
}

export function createChapterFile(folderPath: string, title: string): Promise<ChapterEntry> {
  return api.post<ChapterEntry>('/api/documents/create-chapter', { folder_path: folderPath, title }, texts.create);
}

export async function renameChapterFile(folderPath: string, filename: string, newTitle: string): Promise<string> {
  const reply = await api.post<{ title?: unknown }>(
    '/api/documents/rename-chapter',
    { folder_path: folderPath, filename, new_title: newTitle },
    texts.rename,
  );
  return typeof reply?.title === 'string' ? reply.title : newTitle;
}

export async function deleteChapterFile(folderPath: string, filename: string) {
  await api.del('/api/documents/chapter', texts.remove, { folder_path: folderPath, filename });
}

export type OutlineTemplate = 'novel' | 'short_story';

export async function applyOutlineTemplateFile(rootPath: string, templateType: OutlineTemplate): Promise<string> {
  const reply = await api.post<{ content?: unknown }>(
    '/api/projects/apply-outline-template',
    { root_path: rootPath, template_type: templateType },
    texts.template,
  );
  return typeof reply?.content === 'string' ? reply.content : '';
}
