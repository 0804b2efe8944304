/**
 * The workspace's state in one small store, so that every asynchronous step can read the state as
 * it is when the step runs (not as it was when the operation began).
 */
import { freshSummaryScope, type SummaryScope } from '../summaries';
import { createStore, type Store } from '../api/store';
import type { EditorHandle } from '../editor';
import type { ChapterEntry, NoteRef, ProjectRecord } from '../api/records';
import type { ProfileType, WorkspaceView } from './workspaceTypes';

/** The live editor of the shown document. */
export type LiveEditor = EditorHandle;

/**
 * State that belongs to one project and starts afresh whenever a project opens. Features that keep
 * per-project caches (summaries, scene lists) add their members here and to `freshProjectScope`.
 */
export interface ProjectScope extends SummaryScope {
  /** Chapters whose row is expanded in the navigator. */
  expandedChapters: ReadonlySet<string>;
}

export function freshProjectScope(): ProjectScope {
  return { expandedChapters: new Set(), ...freshSummaryScope() };
}

export interface WorkspaceState {
  project: ProjectRecord | null;
  /** Rises whenever the open project changes; replies of an older generation are dropped. */
  generation: number;
  view: WorkspaceView;
  profileType: ProfileType;
  chapters: ChapterEntry[];
  openChapter: ChapterEntry | null;
  chapterText: string;
  /** The chapter as last loaded or saved (what the Smart Advisor reviews). */
  reviewedText: string;
  openNote: NoteRef | null;
  noteText: string;
  chapterLoading: boolean;
  noteLoading: boolean;
  unsaved: boolean;
  wordCount: number;
  error: string | null;
  editor: LiveEditor | null;
  selectionText: string;
  scope: ProjectScope;
}

/** What every newly opened project starts with: no documents, the editor view, no error. */
export function freshProjectState() {
  return {
    chapters: [],
    openChapter: null,
    chapterText: '',
    reviewedText: '',
    openNote: null,
    noteText: '',
    chapterLoading: false,
    noteLoading: false,
    view: 'editor',
    unsaved: false,
    wordCount: 0,
    error: null,
    scope: freshProjectScope(),
  } satisfies Partial<WorkspaceState>;
}

export const initialWorkspaceState: WorkspaceState = {
  ...freshProjectState(),
  project: null,
  generation: 0,
  profileType: 'character',
  editor: null,
  selectionText: '',
};

export type WorkspaceStore = Store<WorkspaceState> & {
  update(change: Partial<WorkspaceState> | ((state: WorkspaceState) => Partial<WorkspaceState>)): void;
};

export function createWorkspaceStore(initial: WorkspaceState = initialWorkspaceState): WorkspaceStore {
  const store = createStore(initial);
  return {
    ...store,
    update(change) {
      const current = store.get();
      const patch = typeof change === 'function' ? change(current) : change;
      store.set({ ...current, ...patch });
    },
  };
}
