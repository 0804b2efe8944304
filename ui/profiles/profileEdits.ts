/** Edits of a profile record: each returns a changed copy and leaves the given record alone. */
import { sectionOf, type ProfileRecord, type ProfileSection, type TraitBlock } from './profileRecord';

export type TextField = 'name' | 'role' | 'status' | 'full_ai_summary';

export function withField(record: ProfileRecord, field: TextField, value: string): ProfileRecord {
  return { ...record, [field]: value };
}

/** The tags as one text: joined with ", ". */
export function tagsText(tags: string[]): string {
  return tags.join(', ');
}

/** Tags from typed text: split at commas, each trimmed, empty ones dropped. */
export function tagsFromText(text: string): string[] {
  return text
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => tag !== '');
}

export function withSection(record: ProfileRecord, key: string, change: Partial<ProfileSection>): ProfileRecord {
  return { ...record, sections: { ...record.sections, [key]: { ...sectionOf(record, key), ...change } } };
}

export function withTraitAdded(record: ProfileRecord, key: string, block: TraitBlock): ProfileRecord {
  return withSection(record, key, { trait_blocks: [...sectionOf(record, key).trait_blocks, block] });
}

export function withTraitChanged(
  record: ProfileRecord,
  key: string,
  id: string,
  change: Partial<Pick<TraitBlock, 'trait' | 'description' | 'importance'>>,
): ProfileRecord {
  const blocks = sectionOf(record, key).trait_blocks.map((block) => (block.id === id ? { ...block, ...change } : block));
  return withSection(record, key, { trait_blocks: blocks });
}

export function withTraitRemoved(record: ProfileRecord, key: string, id: string): ProfileRecord {
  return withSection(record, key, { trait_blocks: sectionOf(record, key).trait_blocks.filter((block) => block.id !== id) });
}

/** The section and block that hold the trait with this id, if any. */
export function findTrait(record: ProfileRecord, id: string): { sectionKey: string; block: TraitBlock } | null {
  for (const [sectionKey, section] of Object.entries(record.sections ?? {})) {
    const block = (section.trait_blocks ?? []).find((b) => b.id === id);
    if (block) return { sectionKey, block };
  }
  return null;
}
