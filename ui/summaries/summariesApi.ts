/**
 * Summary records and the backend operations behind the summary views, the navigator's summary
 * actions and the scene-summaries run. Each operation takes the failure texts of its caller,
 * because the same request reads differently in a view, in the navigator and in the run.
 */
import type { ReplyUsage } from '../api/aiCost';
import { ApiFailure, api, type FailureTexts } from '../api/client';

export interface ChapterSummary {
  content: string;
  exists: boolean;
}

export interface SceneSummary {
  index: number;
  title: string;
  content: string;
  exists: boolean;
}

/** One entry of a chapter's scene-summary list. */
export interface SceneSummaryHeader {
  index: number;
  title: string;
}

/** One scene of a chapter as the backend divides it at its scene-break lines. */
export interface SplitScene {
  index: number;
  title: string;
  text: string;
}

export interface SceneSplit {
  hr_count: number;
  scenes: SplitScene[];
}

/** What the views and the run need of the open project. */
export interface SummaryProject {
  root_path: string;
}

/** The chapter path the AI operations take: root, "/manuscript/", file name, forward slashes. */
export function chapterPath(rootPath: string, chapterFile: string): string {
  return `${rootPath.replace(/\\/g, '/').replace(/\/+$/, '')}/manuscript/${chapterFile}`;
}

/**
 * A status template whose "no status at all" form is a fixed text: the client fills status 0
 * when a request failed without any message of its own.
 */
export function statusText(template: (status: number) => string, withoutMessage: string) {
  return (status: number) => (status ? template(status) : withoutMessage);
}

/** True when a failure is the backend saying the record is already gone. */
export function isNotFound(error: unknown): boolean {
  return error instanceof ApiFailure && error.status === 404;
}

export function readChapterSummary(folderPath: string, chapterFile: string, texts: FailureTexts) {
  return api.get<Partial<ChapterSummary> | null>('/api/documents/chapter-summary', texts, {
    folder_path: folderPath,
    chapter_filename: chapterFile,
  });
}

export function writeChapterSummary(folderPath: string, chapterFile: string, content: string, texts: FailureTexts) {
  return api.post('/api/documents/chapter-summary', { folder_path: folderPath, chapter_filename: chapterFile, content }, texts);
}

/** Deletes a chapter summary; a 404 answer counts as done. */
export async function removeChapterSummary(folderPath: string, chapterFile: string, texts: FailureTexts) {
  try {
    await api.del('/api/documents/chapter-summary', texts, { folder_path: folderPath, chapter_filename: chapterFile });
  } catch (error) {
    if (!isNotFound(error)) throw error;
  }
}

export function readSceneSummary(folderPath: string, chapterFile: string, index: number, texts: FailureTexts) {
  return api.get<Partial<SceneSummary> | null>('/api/documents/scene-summary', texts, {
    folder_path: folderPath,
    chapter_filename: chapterFile,
    index,
  });
}

export function writeSceneSummary(
  folderPath: string,
  chapterFile: string,
  index: number,
  title: string,
  content: string,
  texts: FailureTexts,
) {
  return api.post(
    '/api/documents/scene-summary',
    { folder_path: folderPath, chapter_filename: chapterFile, index, title, content },
    texts,
  );
}

/** Deletes a scene summary; a 404 answer counts as done. */
export async function removeSceneSummary(folderPath: string, chapterFile: string, index: number, texts: FailureTexts) {
  try {
    await api.del('/api/documents/scene-summary', texts, { folder_path: folderPath, chapter_filename: chapterFile, index });
  } catch (error) {
    if (!isNotFound(error)) throw error;
  }
}

/** The chapter's scene-summary list; a reply that is not a list reads as empty. */
export async function listSceneSummaries(folderPath: string, chapterFile: string, texts: FailureTexts) {
  const list = await api.get<unknown>('/api/documents/scene-summaries', texts, {
    folder_path: folderPath,
    chapter_filename: chapterFile,
  });
  return Array.isArray(list) ? (list as SceneSummaryHeader[]) : [];
}

/** The chapter's display title, or null when the backend gives none. */
export async function readChapterTitle(folderPath: string, chapterFile: string): Promise<string | null> {
  const reply = await api.get<{ title?: unknown } | null>(
    '/api/documents/chapter',
    { fallback: 'Failed to load chapter.', unreachable: 'Could not load chapter.' },
    { folder_path: folderPath, filename: chapterFile },
  );
  return typeof reply?.title === 'string' && reply.title ? reply.title : null;
}

export function splitChapterScenes(rootPath: string, chapterFile: string, texts: FailureTexts) {
  return api.post<Partial<SceneSplit> | null>(
    '/api/ai/split-chapter-scenes',
    { chapter_path: chapterPath(rootPath, chapterFile), project_path: rootPath },
    texts,
  );
}

/** Drafts and stores the chapter summary; answers the stored text. */
export function generateChapterSummary(rootPath: string, chapterFile: string, texts: FailureTexts) {
  return api.post<{ content?: string } | null>(
    '/api/ai/generate-chapter-summary',
    { chapter_path: chapterPath(rootPath, chapterFile), project_path: rootPath, content_mode: 'general' },
    texts,
    { costLabel: 'Chapter summary' },
  );
}

/** Drafts a scene summary from the scene's text; stores nothing. */
export function generateSceneSummary(
  rootPath: string,
  chapterFile: string,
  sceneText: string,
  sceneTitle: string | null,
  texts: FailureTexts,
) {
  return api.post<{ title?: string; content?: string; usage?: ReplyUsage } | null>(
    '/api/ai/generate-scene-summary',
    {
      chapter_path: chapterPath(rootPath, chapterFile),
      project_path: rootPath,
      scene_text: sceneText,
      scene_title: sceneTitle,
      content_mode: 'general',
    },
    texts,
    { costLabel: 'Scene summary' },
  );
}
