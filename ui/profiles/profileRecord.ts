/** The profile records as the backend sends them and takes them back whole. */
import type { IncludeOptions } from '../api/records';
import type { ImportanceLevel } from './profileTypes';

export interface TraitBlock {
  id: string;
  trait: string;
  description: string;
  importance: ImportanceLevel | string;
}

export interface ProfileSection {
  content: string;
  trait_blocks: TraitBlock[];
  ai_summary: string;
}

/** A profile. Members the interface does not know are kept and sent back unchanged. */
export interface ProfileRecord {
  filename: string;
  type: string;
  name: string;
  role: string;
  status: string;
  tags: string[];
  sections: Record<string, ProfileSection>;
  full_ai_summary: string;
  /** The version of the file the record was read from; a save names it as its base. */
  version?: string;
  [member: string]: unknown;
}

/** One row of a profile list; `error` says why a file could not be read. */
export interface ProfileListEntry {
  filename: string;
  name: string;
  role: string;
  type: string;
  status?: string;
  error?: string;
}

/** Everything but the full summary: how the profile editor sends its own profile. */
export const fullRendering: IncludeOptions = { summary: false, traits: true, overview: true, details: true };
/** The first choice when a profile is attached as context. */
export const attachDefault: IncludeOptions = { summary: true, traits: true, overview: false, details: false };

/** The section as the record holds it; a missing one reads as empty. */
export function sectionOf(record: ProfileRecord, key: string): ProfileSection {
  const section = record.sections?.[key];
  return {
    content: section?.content ?? '',
    trait_blocks: section?.trait_blocks ?? [],
    ai_summary: section?.ai_summary ?? '',
  };
}

/** A fresh trait block: a new id unlike every other in the profile, empty texts, `background`. */
export function newTraitBlock(record: ProfileRecord | null, makeId: () => string = () => crypto.randomUUID()): TraitBlock {
  const taken = new Set(Object.values(record?.sections ?? {}).flatMap((section) => (section.trait_blocks ?? []).map((b) => b.id)));
  let id = makeId();
  while (taken.has(id)) id = makeId();
  return { id, trait: '', description: '', importance: 'background' };
}
