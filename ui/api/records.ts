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
