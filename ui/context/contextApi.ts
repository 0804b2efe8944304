/**
 * What the context picker reads from the backend. Lists that fail or are not lists read as empty
 * (the picker never shows an error); loads throw, and the picker closes without attaching.
 */
import { api, type FailureTexts } from '../api/client';

const texts: FailureTexts = { fallback: 'Failed to load context.', unreachable: 'Could not load context.' };

export interface ProfileEntry {
  filename: string;
  name: string;
}

export interface ChapterSummaryEntry {
  chapter_filename: string;
  chapter_title: string;
}

export interface SceneEntry {
  index: number;
  title: string;
}

export interface ChapterScenesEntry {
  chapter_filename: string;
  chapter_title: string;
  scenes: SceneEntry[];
}

async function list<T>(path: string, query: Record<string, string>, keep: (item: unknown) => item is T): Promise<T[]> {
  try {
    const reply = await api.get<unknown>(path, texts, query);
    return Array.isArray(reply) ? reply.filter(keep) : [];
  } catch {
    return [];
  }
}

const isObject = (item: unknown): item is Record<string, unknown> => typeof item === 'object' && item !== null;
const hasText = (item: Record<string, unknown>, key: string) => typeof item[key] === 'string';

export function listProfiles(folderPath: string, type: string): Promise<ProfileEntry[]> {
  return list('/api/profiles/list', { folder_path: folderPath, type }, (item): item is ProfileEntry =>
    isObject(item) && hasText(item, 'filename') && hasText(item, 'name'),
  );
}

export function loadProfile<T>(folderPath: string, type: string, filename: string): Promise<T> {
  return api.get<T>('/api/profiles/profile', texts, { folder_path: folderPath, type, filename });
}

export async function loadNote(folderPath: string, filename: string): Promise<string> {
  const reply = await api.get<{ content?: unknown } | null>('/api/documents/note', texts, { folder_path: folderPath, filename });
  return typeof reply?.content === 'string' ? reply.content : '';
}

export function listChapterSummaries(folderPath: string): Promise<ChapterSummaryEntry[]> {
  return list('/api/documents/chapter-summaries', { folder_path: folderPath }, (item): item is ChapterSummaryEntry =>
    isObject(item) && hasText(item, 'chapter_filename'),
  );
}

export async function loadChapterSummary(folderPath: string, chapterFilename: string): Promise<string> {
  const reply = await api.get<{ content?: unknown } | null>('/api/documents/chapter-summary', texts, {
    folder_path: folderPath,
    chapter_filename: chapterFilename,
  });
  return typeof reply?.content === 'string' ? reply.content : '';
}

export async function listAllSceneSummaries(folderPath: string): Promise<ChapterScenesEntry[]> {
  const groups = await list('/api/documents/all-scene-summaries', { folder_path: folderPath }, (item): item is ChapterScenesEntry =>
    isObject(item) && hasText(item, 'chapter_filename') && Array.isArray(item.scenes),
  );
  return groups.map((group) => ({
    ...group,
    scenes: group.scenes.filter((scene): scene is SceneEntry => isObject(scene) && typeof scene.index === 'number'),
  }));
}

export function loadSceneSummary(folderPath: string, chapterFilename: string, index: number) {
  return api.get<{ title?: unknown; content?: unknown } | null>('/api/documents/scene-summary', texts, {
    folder_path: folderPath,
    chapter_filename: chapterFilename,
    index: String(index),
  });
}
