/**
 * The plain-text forms of a profile: trait lines, the profile context text handed to AI
 * operations, and the word count and length rating of trait descriptions.
 */
import type { IncludeOptions } from '../api/records';
import { fullRendering, sectionOf, type ProfileRecord, type TraitBlock } from './profileRecord';
import { templateOf } from './profileTypes';

/**
 * "- " + trait + " [" + level + "]: " + description, nothing trimmed; the description's further
 * lines are indented by two blanks, as in the profile file, so they stay with their trait.
 */
export function traitLine(block: Pick<TraitBlock, 'trait' | 'importance' | 'description'>): string {
  return `- ${block.trait} [${block.importance}]: ${block.description.replaceAll('\n', '\n  ')}`;
}

/** The blocks a provider may see: hidden traits never leave the machine, whatever they say. */
export function visibleTraitBlocks<T extends Pick<TraitBlock, 'importance'>>(blocks: T[]): T[] {
  return blocks.filter((block) => block.importance !== 'hidden');
}

const hasText = (text: string) => text.trim() !== '';

/** The plain-text rendering of a profile sent with AI requests (full rendering when no options are given), without hidden traits. */
export function profileContextText(record: ProfileRecord, include: IncludeOptions = fullRendering): string {
  const lines = [`Profile: ${record.name} (${record.type})`, `Role: ${record.role || 'unspecified'}`, ''];
  if (include.summary && hasText(record.full_ai_summary ?? '')) lines.push('## AI Summary', record.full_ai_summary.trim(), '');
  for (const template of templateOf(record.type)) {
    if (!record.sections?.[template.key]) continue;
    const wanted = template.hasTraitBlocks ? include.traits : template.key === 'overview' ? include.overview : include.details;
    if (!wanted) continue;
    const section = sectionOf(record, template.key);
    if (template.hasTraitBlocks) {
      const blocks = visibleTraitBlocks(section.trait_blocks);
      if (blocks.length === 0) continue;
      lines.push(`## ${template.heading}`, ...blocks.map(traitLine), '');
    } else if (hasText(section.content)) {
      lines.push(`## ${template.heading}`, section.content, '');
    }
  }
  return lines.join('\n');
}

/** Words of a text: the trimmed text split at runs of white space; empty counts 0. */
export function countWords(text: string): number {
  const trimmed = text.trim();
  return trimmed ? trimmed.split(/\s+/).length : 0;
}

export type LengthLevel = 'sparse' | 'basic' | 'good' | 'detailed' | 'wordy' | 'bloated';
export type LengthColour = 'red' | 'amber' | 'green' | 'lime' | 'muted';

export interface LengthRating {
  level: LengthLevel;
  label: string;
  colour: LengthColour;
}

/** Upper bounds (in words) of sparse, basic, good, detailed and wordy, by importance. */
export const wordTargets: Record<string, [number, number, number, number, number]> = {
  core: [15, 40, 120, 200, 350],
  present: [10, 30, 100, 175, 300],
  background: [5, 20, 60, 100, 150],
  contextual: [5, 15, 40, 75, 120],
};

const ratings: LengthRating[] = [
  { level: 'sparse', label: 'Sparse -- add more', colour: 'red' },
  { level: 'basic', label: 'Basic', colour: 'amber' },
  { level: 'good', label: 'Good', colour: 'green' },
  { level: 'detailed', label: 'Detailed', colour: 'lime' },
  { level: 'wordy', label: 'Wordy -- trim recommended', colour: 'amber' },
];

/** How a description of `words` words suits a trait of `importance`. */
export function rateDescriptionLength(words: number, importance: string): LengthRating {
  const targets = wordTargets[importance];
  if (!targets) return { level: 'good', label: `${words} words`, colour: 'muted' };
  const index = targets.findIndex((bound) => words <= bound);
  return index === -1 ? { level: 'bloated', label: 'Too Bloated!', colour: 'red' } : ratings[index];
}

/** How full the length meter is, from 0 to 1: the count over 1.3 times the wordy bound. */
export function meterFraction(words: number, importance: string): number {
  const targets = wordTargets[importance];
  if (!targets) return 0;
  return Math.min(1, words / (targets[4] * 1.3));
}

/** True when the rating asks for a shorter description. */
export function needsTrim(rating: LengthRating): boolean {
  return rating.level === 'wordy' || rating.level === 'bloated';
}
