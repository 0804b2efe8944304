/** The outline operations of the planning screen. */
import { api } from '../api/client';

export const expectedLists = ['expected_characters', 'expected_locations', 'expected_lore', 'expected_relationships'] as const;
export type ExpectedList = (typeof expectedLists)[number];

export interface OutlineFrontmatter extends Record<ExpectedList, string[]> {
  target_word_count: number | null;
  /** The chapter plan; the form only counts it and sends it back as loaded. */
  chapters: unknown[];
}

export interface OutlineSection {
  heading: string;
  content: string;
}

export interface OutlineDocument {
  frontmatter: OutlineFrontmatter;
  /** The text between the header and the first section; sent back exactly as loaded. */
  preamble: string;
  sections: OutlineSection[];
}

const loadTexts = { fallback: 'Failed to load outline.' };
const saveTexts = { fallback: 'Save failed.' };
const textTexts = { fallback: 'Could not keep the unsaved outline.' };

const strings = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []);

/** The reply read as an outline: absent lists read as empty, an absent target as none. */
export function readOutline(reply: unknown): OutlineDocument {
  const record = (reply ?? {}) as Record<string, unknown>;
  const header = (record.frontmatter ?? {}) as Record<string, unknown>;
  const target = header.target_word_count;
  const frontmatter = {
    target_word_count: typeof target === 'number' && Number.isInteger(target) ? target : null,
    chapters: Array.isArray(header.chapters) ? header.chapters : [],
  } as OutlineFrontmatter;
  for (const key of expectedLists) frontmatter[key] = strings(header[key]);
  const sections = Array.isArray(record.sections) ? record.sections : [];
  return {
    frontmatter,
    preamble: typeof record.preamble === 'string' ? record.preamble : '',
    sections: sections.map((section: Record<string, unknown>) => ({
      heading: typeof section?.heading === 'string' ? section.heading : '',
      content: typeof section?.content === 'string' ? section.content : '',
    })),
  };
}

export async function loadOutline(rootPath: string): Promise<OutlineDocument> {
  return readOutline(await api.get<unknown>('/api/documents/outline', loadTexts, { folder_path: rootPath }));
}

export async function saveOutline(rootPath: string, outline: OutlineDocument): Promise<void> {
  await api.post('/api/documents/outline', { folder_path: rootPath, ...outline }, saveTexts);
}

/** The text a save of `outline` would write to the file, written nowhere. */
export async function outlineText(rootPath: string, outline: OutlineDocument): Promise<string> {
  const reply = await api.post<{ text?: unknown }>('/api/documents/outline/text', { folder_path: rootPath, ...outline }, textTexts);
  if (typeof reply?.text !== 'string') throw new Error('The outline text came back without text.');
  return reply.text;
}
