/** The planning form's pure logic: the word target, tags, section previews and texts. */
import { expectedLists, type ExpectedList, type OutlineDocument, type OutlineSection } from './planningApi';

export interface PlanningForm {
  /** The word target as typed ("" for none). */
  target: string;
  lists: Record<ExpectedList, string[]>;
  /** As loaded; sent back unchanged. */
  chapters: unknown[];
  preamble: string;
  sections: OutlineSection[];
}

export const emptyForm: PlanningForm = {
  target: '',
  lists: { expected_characters: [], expected_locations: [], expected_lore: [], expected_relationships: [] },
  chapters: [],
  preamble: '',
  sections: [],
};

export function formFromOutline(outline: OutlineDocument): PlanningForm {
  const { frontmatter } = outline;
  const lists = { ...emptyForm.lists };
  for (const key of expectedLists) lists[key] = [...frontmatter[key]];
  return {
    target: frontmatter.target_word_count === null ? '' : String(frontmatter.target_word_count),
    lists,
    chapters: frontmatter.chapters,
    preamble: outline.preamble,
    sections: outline.sections.map((section) => ({ ...section })),
  };
}

/** The target the text stands for: its leading whole number, or null when it does not start with one. */
export function targetValue(text: string): number | null {
  const match = /^[+-]?\d+/.exec(text.trim());
  return match ? Number.parseInt(match[0], 10) : null;
}

/** "90,000 words" while the text reads as a whole number, else null. */
export function targetWordsText(text: string, locale?: string): string | null {
  if (!/^\s*-?\d+\s*$/.test(text)) return null;
  return `${Number.parseInt(text, 10).toLocaleString(locale)} words`;
}

export function outlineFromForm(form: PlanningForm): OutlineDocument {
  return {
    frontmatter: { target_word_count: targetValue(form.target), ...form.lists, chapters: form.chapters },
    preamble: form.preamble,
    sections: form.sections,
  };
}

/**
 * The tag that committing the typed text adds: trimmed, one trailing comma removed, trimmed
 * again; null when that is empty or already in the list (exact comparison).
 */
export function committedTag(tags: readonly string[], typed: string): string | null {
  const tag = typed.trim().replace(/,$/, '').trim();
  return tag && !tags.includes(tag) ? tag : null;
}

/** A collapsed section's preview: its first two non-blank lines joined with " · ". */
export function sectionPreview(content: string): string {
  return content
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter(Boolean)
    .slice(0, 2)
    .join(' · ');
}

export function chapterTargetsText(count: number): string {
  return `${count} chapter${count === 1 ? '' : 's'} defined. Edit word targets in the "Chapter-by-Chapter Plan" section below.`;
}
