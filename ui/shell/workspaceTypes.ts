/** Records the workspace holds for the open project, as the backend sends them. */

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

export type WorkspaceView =
  | 'editor'
  | 'notes'
  | 'chapter_summary'
  | 'scene_summary'
  | 'outline_planner'
  | 'pipeline'
  | 'profiles';

/** The profile type the profile editor starts on (`scene_summary` shows the summaries as profiles). */
export type ProfileType = 'character' | 'relationship' | 'location' | 'lore' | 'scene_summary';

export const outlineNote: NoteRef = { filename: 'outline.md', title: 'Outline' };
export const styleGuideNote: NoteRef = { filename: 'style-guide.md', title: 'Style Guide' };

/** The content mode AI requests send for a project. */
export function projectContentMode(project: ProjectRecord | null): string {
  return project?.content_mode_default || 'general';
}
