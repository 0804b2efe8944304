/** Backend operations of the project settings dialog. The project is named by `root_path`. */
import { api } from '../api/client';
import type { ProjectSettings, SaveReply } from './projectSettings';

export function loadProjectSettings(rootPath: string): Promise<ProjectSettings> {
  return api.get<ProjectSettings>(
    '/api/projects/settings',
    { fallback: 'Failed to load project settings.', unreachable: 'Could not load project settings.' },
    { root_path: rootPath },
  );
}

export function saveProjectSettings(body: Record<string, unknown>): Promise<SaveReply | null> {
  return api.put<SaveReply | null>('/api/projects/settings', body, {
    fallback: 'Save failed.',
    unreachable: 'Could not save.',
  });
}

/** Replaces notes/outline.md with the template's scaffold; answers the new outline text. */
export async function applyOutlineTemplate(rootPath: string, templateType: string): Promise<string | null> {
  const reply = await api.post<{ content?: unknown } | null>(
    '/api/projects/apply-outline-template',
    { root_path: rootPath, template_type: templateType },
    { fallback: 'Failed to apply template.', unreachable: 'Could not apply template.' },
  );
  return reply && typeof reply.content === 'string' ? reply.content : null;
}

const coverTexts = { fallback: 'Could not change the cover.', unreachable: 'Could not change the cover.' };

/** Copies the picture at `source` into the project as its cover; answers the new settings. */
export function setCoverImage(rootPath: string, source: string): Promise<ProjectSettings | null> {
  return api.post<ProjectSettings | null>('/api/projects/cover', { root_path: rootPath, source_path: source }, coverTexts);
}

export function removeCoverImage(rootPath: string): Promise<ProjectSettings | null> {
  return api.put<ProjectSettings | null>('/api/projects/settings', { root_path: rootPath, cover_image: null }, coverTexts);
}

/** The languages with a spelling dictionary on this system, and the system's own language. */
export async function loadSpellingLanguages(): Promise<{ languages: string[]; system: string }> {
  const reply = await api.get<{ languages?: unknown; system?: unknown }>('/api/spelling/languages', {
    fallback: 'Failed to load the languages.',
  });
  const languages = Array.isArray(reply?.languages) ? reply.languages.filter((tag): tag is string => typeof tag === 'string') : [];
  return { languages, system: typeof reply?.system === 'string' ? reply.system : '' };
}
