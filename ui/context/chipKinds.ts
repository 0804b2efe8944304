/**
 * The kinds of context chip in picker order, each with its label and its tint. The series kinds
 * share the hue of their book kind, with lighter text on a stronger border and fill; on the light
 * theme the text takes a dark shade of the hue so it stays readable.
 */
import type { ChipKindId } from '../api/records';

export interface ChipKind {
  id: ChipKindId;
  label: string;
  /** Classes that tint a chip pill or an active tab. */
  pill: string;
  /** The class of a list entry's dot. */
  dot: string;
}

export const chipKinds: readonly ChipKind[] = [
  { id: 'character', label: 'Character', pill: 'border-indigo-500/40 bg-indigo-500/10 text-indigo-300 [[data-theme=light]_&]:text-indigo-800', dot: 'bg-indigo-400' },
  { id: 'relationship', label: 'Relationship', pill: 'border-violet-500/40 bg-violet-500/10 text-violet-300 [[data-theme=light]_&]:text-violet-800', dot: 'bg-violet-400' },
  { id: 'location', label: 'Location', pill: 'border-teal-500/40 bg-teal-500/10 text-teal-300 [[data-theme=light]_&]:text-teal-800', dot: 'bg-teal-400' },
  { id: 'lore', label: 'Lore', pill: 'border-amber-500/40 bg-amber-500/10 text-amber-300 [[data-theme=light]_&]:text-amber-800', dot: 'bg-amber-400' },
  { id: 'chapter_summary', label: 'Chapter Summary', pill: 'border-sky-500/40 bg-sky-500/10 text-sky-300 [[data-theme=light]_&]:text-sky-800', dot: 'bg-sky-400' },
  { id: 'scene_summary', label: 'Scene Summary', pill: 'border-emerald-500/40 bg-emerald-500/10 text-emerald-300 [[data-theme=light]_&]:text-emerald-800', dot: 'bg-emerald-400' },
  { id: 'note', label: 'Note', pill: 'border-rose-500/40 bg-rose-500/10 text-rose-300 [[data-theme=light]_&]:text-rose-800', dot: 'bg-rose-400' },
  { id: 'series_character', label: 'Series Character', pill: 'border-indigo-400/70 bg-indigo-500/25 text-indigo-100 [[data-theme=light]_&]:text-indigo-950', dot: 'bg-indigo-300' },
  { id: 'series_relationship', label: 'Series Relationship', pill: 'border-violet-400/70 bg-violet-500/25 text-violet-100 [[data-theme=light]_&]:text-violet-950', dot: 'bg-violet-300' },
  { id: 'series_location', label: 'Series Location', pill: 'border-teal-400/70 bg-teal-500/25 text-teal-100 [[data-theme=light]_&]:text-teal-950', dot: 'bg-teal-300' },
  { id: 'series_lore', label: 'Series Lore', pill: 'border-amber-400/70 bg-amber-500/25 text-amber-100 [[data-theme=light]_&]:text-amber-950', dot: 'bg-amber-300' },
];

export function chipKind(id: ChipKindId): ChipKind {
  return chipKinds.find((kind) => kind.id === id) ?? chipKinds[0];
}

/** The profile types a picker tab lists (the book kinds of profiles). */
export type ProfileKindId = 'character' | 'relationship' | 'location' | 'lore';

export const profileTabKinds: readonly ProfileKindId[] = ['character', 'relationship', 'location', 'lore'];

const profileKinds = new Set<ChipKindId>([...profileTabKinds, 'series_character', 'series_relationship', 'series_location', 'series_lore']);

/** True for the eight kinds that carry a profile (book or series). */
export function isProfileKind(id: ChipKindId): boolean {
  return profileKinds.has(id);
}

/** The chip kind of a profile attached from the book or, under "Series Profiles", the series. */
export function profileChipKind(type: ProfileKindId, fromSeries: boolean): ChipKindId {
  return fromSeries ? (`series_${type}` as ChipKindId) : type;
}
