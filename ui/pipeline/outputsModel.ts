/** The output catalogue and artifact records, and the pure readings the output library makes. */

export interface OutputEntry {
  path: string;
  label?: string;
  group?: string;
  exists?: boolean;
  words?: number;
  critic_type?: string;
}

export interface OutputCategory {
  key: string;
  label?: string;
  count?: number;
  exists_count?: number;
  entries?: OutputEntry[];
}

export interface OutputCatalogue {
  categories?: OutputCategory[];
}

export interface ArtifactFile {
  exists?: boolean;
  kind?: string;
  content?: string;
  words?: number;
}

/** The hint under each known category's label. */
export const CATEGORY_HINTS: Record<string, string> = {
  bible: 'Concept, outline, and format rules',
  voice: 'Voices tested, the review, and the locked spec',
  design: 'Outline structure + per-chapter architect plans',
  prose: 'Chapter manuscripts and the assembled novel',
  reviews: 'Critic, editorial, and adversarial coverage',
  manifest: 'Completion manifest and run state',
};

/** The category to open on a first load: the first with material, else `bible`. */
export function firstExpanded(catalogue: OutputCatalogue): string {
  return catalogue.categories?.find((category) => (category.exists_count ?? 0) > 0)?.key ?? 'bible';
}

/** "per_chapter_plans" → "Per Chapter Plans": blanks for underscores, each word capitalised. */
export function groupLabel(group: string): string {
  return group.replace(/_/g, ' ').replace(/[\p{L}\p{N}]+/gu, (word) => word.charAt(0).toUpperCase() + word.slice(1));
}

export interface EntryGroup {
  name: string | null;
  entries: OutputEntry[];
}

/** Entries grouped in the order their group first occurs; entries without a group form one unnamed group. */
export function groupEntries(entries: OutputEntry[]): EntryGroup[] {
  const groups: EntryGroup[] = [];
  for (const entry of entries) {
    const name = entry.group ? entry.group : null;
    let group = groups.find((g) => g.name === name);
    if (!group) {
      group = { name, entries: [] };
      groups.push(group);
    }
    group.entries.push(entry);
  }
  return groups;
}

/** JSON re-indented by two blanks a level; text that does not parse, unchanged. */
export function jsonDisplay(content: string): string {
  try {
    return JSON.stringify(JSON.parse(content), null, 2);
  } catch {
    return content;
  }
}

/** A run kept in pipeline/archive/. */
export interface ArchivedRun {
  path: string;
  name: string;
  whole_run?: boolean;
  files?: string[];
}

/** What assembly will do with one chapter of the run. */
export interface AssemblyChapter {
  unit: number;
  title?: string;
  filename: string;
  action: 'add' | 'replace' | 'keep' | 'unchanged';
  before?: string;
  after?: string;
  note?: string;
}

/** What assembly will do in manuscript/ if it runs now. */
export interface AssemblyPreview {
  ready?: boolean;
  missing?: number[];
  chapters?: AssemblyChapter[];
  outside?: { filename: string; action: 'archive' | 'keep'; note: string }[];
}

/** The author's word for what assembly does with a chapter. */
export const ASSEMBLY_ACTIONS: Record<AssemblyChapter['action'], string> = {
  add: 'will be added',
  replace: 'will be replaced',
  keep: 'is yours and stays',
  unchanged: 'stays as it is',
};
