/** The workspace's own names: its views, the profile type it opens, and its two notes. */
import type { NoteRef } from '../api/records';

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
