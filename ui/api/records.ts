/** Records of the open project as the backend sends them, shared by every feature. */

/**
 * The open project. Members the interface does not read are kept unchanged, so a record can be
 * handed back to the backend or to another screen whole.
 */
export interface ProjectRecord {
  root_path: string;
  title: string;
  description?: string;
  content_mode_default?: string;
  default_model?: string | null;
  outline_template?: string;
  series_id?: string | null;
  series_path?: string | null;
  [member: string]: unknown;
}

/** A chapter file of the project's manuscript/ folder. */
export interface ChapterEntry {
  filename: string;
  title: string;
  path: string;
}

/** A note of the project's notes/ folder. */
export interface NoteRef {
  filename: string;
  title: string;
}

/** The content mode AI requests send for a project. */
export function projectContentMode(project: ProjectRecord | null): string {
  return project?.content_mode_default || 'general';
}

/** Which slices of a profile its context text holds. */
export interface IncludeOptions {
  summary: boolean;
  traits: boolean;
  overview: boolean;
  details: boolean;
}

/** The kinds of context chip, in the order the picker shows them. */
export type ChipKindId =
  | 'character'
  | 'relationship'
  | 'location'
  | 'lore'
  | 'chapter_summary'
  | 'scene_summary'
  | 'note'
  | 'series_character'
  | 'series_relationship'
  | 'series_location'
  | 'series_lore';

/**
 * A piece of reference material attached to the writing view's AI requests, sent as one entry of
 * `context_chips`. Its text is fixed when it is attached; `type` + ":" + `name` identifies it.
 */
export interface ContextChip {
  type: ChipKindId;
  name: string;
  content: string;
  /** Only on profile chips: the slices chosen when attaching. */
  include?: IncludeOptions;
}

/** The identity key of a chip. */
export function chipKey(chip: Pick<ContextChip, 'type' | 'name'>): string {
  return `${chip.type}:${chip.name}`;
}
