/** The chips made from notes and summaries: their names and their texts, placeholders for empty pieces. */
import type { ContextChip } from '../api/records';

/** The two notes the picker offers, in order. */
export const fixedNotes = [
  { name: 'Outline', filename: 'outline.md' },
  { name: 'Style Guide', filename: 'style-guide.md' },
] as const;

/**
 * A chapter's title from its file name: no ".md" (any case), no leading digits and hyphen,
 * hyphens and underscores as blanks, every word capitalised. "03-the_long-night.md" → "The Long Night".
 */
export function chapterTitleFromFileName(filename: string): string {
  let name = filename.replace(/\.md$/i, '');
  name = name.replace(/^\d+-/, '');
  name = name.replace(/[-_]/g, ' ');
  return name.replace(/(^|\s)(\S)/g, (_all, space: string, letter: string) => space + letter.toUpperCase());
}

/** The chapter title a chip names: the listed title, else the one made from the file name. */
export function chapterLabel(title: string | null | undefined, filename: string): string {
  return title ? title : chapterTitleFromFileName(filename);
}

export function noteChip(name: string, content: string | null | undefined): ContextChip {
  const text = (content ?? '').trim();
  return { type: 'note', name, content: text || `[${name} is empty. Open it from the sidebar Notes section and add content.]` };
}

export function chapterSummaryChipName(chapterTitle: string): string {
  return `${chapterTitle} (Summary)`;
}

export function chapterSummaryChip(chapterTitle: string, content: string | null | undefined): ContextChip {
  const name = chapterSummaryChipName(chapterTitle);
  const text = (content ?? '').trim();
  return { type: 'chapter_summary', name, content: text || `[${name} is empty. Generate or write the summary first.]` };
}

/** "Scene " + index when a scene has no title. */
export function sceneLabel(title: string | null | undefined, index: number): string {
  return title ? title : `Scene ${index}`;
}

export function sceneSummaryChipName(chapterTitle: string, sceneTitle: string): string {
  return `${chapterTitle} - ${sceneTitle}`;
}

/** The scene summary's content, headed by "# " + its title when the reply has one. */
export function sceneSummaryChip(name: string, reply: { title?: unknown; content?: unknown } | null): ContextChip {
  const content = typeof reply?.content === 'string' ? reply.content.trim() : '';
  if (!content) return { type: 'scene_summary', name, content: `[${name} is empty. Generate or write the scene summary first.]` };
  const title = typeof reply?.title === 'string' ? reply.title : '';
  return { type: 'scene_summary', name, content: title ? `# ${title}\n\n${content}` : content };
}
