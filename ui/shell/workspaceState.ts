/**
 * The workspace's state in one small store, so that every asynchronous step can read the state as
 * it is when the step runs (not as it was when the operation began).
 */
import type { ChapterEntry, NoteRef, ProjectRecord } from '../api/records';
import { createStore, type Store } from '../api/store';
import type { EditorHandle } from '../editor';
import { freshSummaryScope, type SummaryScope } from '../summaries';
import type { ProfileType, WorkspaceView } from './workspaceTypes';

/** The live editor of the shown document. */
export type LiveEditor = EditorHandle;

/** A chapter or a note of the open project. */
export interface DocumentRef {
  kind: 'chapter' | 'note';
  filename: string;
  title: string;
}

/** What is on disk now for a document whose file changed behind the author's back. */
export interface Conflict {
  doc: DocumentRef;
  /** The file's text now; null when the file is gone. */
  disk: string | null;
  diskVersion: string | null;
  /** True when a save was refused, false when the change was noticed while editing. */
  fromSave: boolean;
  /** What changed the file, when the app did it itself ("Global Replace"); else another program. */
  changedBy?: string;
}

/** Unsaved text of the open document, kept while another view is shown and its editor is gone. */
export interface Draft extends DocumentRef {
  text: string;
}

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
  /**
   * The open chapter's text of record: the file as last loaded or saved. A new chapter editor
   * starts from it, and the Smart Advisor reviews it.
   */
  chapterText: string;
  openNote: NoteRef | null;
  /** The open note's text of record: the file as last loaded or saved. */
  noteText: string;
  /** The versions (hashes of the bytes on disk) that the two texts of record were read or saved as. */
  chapterVersion: string | null;
  noteVersion: string | null;
  /** Rises with every save of a document (the history panel follows it). */
  saves: number;
  /** The open document changed on disk behind the author's unsaved edits (or under a save). */
  conflict: Conflict | null;
  /** A short notice for the toast ("… was reloaded from disk."). */
  notice: string | null;
  /** Rises with every load of a document, so its editor is made anew even when the text is the same. */
  loads: number;
  /** The open document's unsaved text while its editor is not shown (another view is). */
  draft: Draft | null;
  chapterLoading: boolean;
  noteLoading: boolean;
  /** The open document has edits that are not on disk (in its editor, or in `draft`). */
  unsaved: boolean;
  error: string | null;
  editor: LiveEditor | null;
  /** The document the live editor holds. */
  editorDoc: DocumentRef | null;
  scope: ProjectScope;
}

/** What every newly opened project starts with: no documents, the editor view, no error. */
export function freshProjectState() {
  return {
    chapters: [],
    openChapter: null,
    chapterText: '',
    openNote: null,
    noteText: '',
    chapterVersion: null,
    noteVersion: null,
    conflict: null,
    draft: null,
    chapterLoading: false,
    noteLoading: false,
    view: 'editor',
    unsaved: false,
    error: null,
    scope: freshProjectScope(),
  } satisfies Partial<WorkspaceState>;
}

export const initialWorkspaceState: WorkspaceState = {
  ...freshProjectState(),
  project: null,
  generation: 0,
  loads: 0,
  saves: 0,
  notice: null,
  profileType: 'character',
  editor: null,
  editorDoc: null,
};

/** The document the view shows in an editor: the open note in `notes`, the open chapter in `editor`. */
export function shownDocument(state: WorkspaceState): DocumentRef | null {
  if (state.view === 'notes') return state.openNote ? { kind: 'note', ...state.openNote } : null;
  if (state.view === 'editor') {
    return state.openChapter ? { kind: 'chapter', filename: state.openChapter.filename, title: state.openChapter.title } : null;
  }
  return null;
}

/** The text of record of a document kind. */
export function recordText(state: WorkspaceState, kind: DocumentRef['kind']): string {
  return kind === 'chapter' ? state.chapterText : state.noteText;
}

/** The version the text of record of a document kind was read or saved as. */
export function recordVersion(state: WorkspaceState, kind: DocumentRef['kind']): string | null {
  return kind === 'chapter' ? state.chapterVersion : state.noteVersion;
}

/** The state members that hold a kind's text of record and its version. */
export function recordPatch(kind: DocumentRef['kind'], text: string, version: string | null): Partial<WorkspaceState> {
  return kind === 'chapter' ? { chapterText: text, chapterVersion: version } : { noteText: text, noteVersion: version };
}

/** True when `doc` is still the open chapter or the open note. */
export function isOpenDocument(state: WorkspaceState, doc: Pick<DocumentRef, 'kind' | 'filename'>): boolean {
  const open = doc.kind === 'chapter' ? state.openChapter : state.openNote;
  return open?.filename === doc.filename;
}

export function sameDocument(a: Pick<DocumentRef, 'kind' | 'filename'> | null, b: Pick<DocumentRef, 'kind' | 'filename'> | null) {
  return a !== null && b !== null && a.kind === b.kind && a.filename === b.filename;
}

/** The text a new editor of `doc` starts from: its draft when one was kept, else its text of record. */
export function editorSeed(state: WorkspaceState, doc: DocumentRef): string {
  return sameDocument(state.draft, doc) ? state.draft!.text : recordText(state, doc.kind);
}

/** The open chapter's whole text as it stands: its editor's when one holds it, else its draft or text of record. */
export function openChapterText(state: WorkspaceState): string {
  if (!state.openChapter) return '';
  const doc: DocumentRef = { kind: 'chapter', filename: state.openChapter.filename, title: state.openChapter.title };
  return state.editor && sameDocument(state.editorDoc, doc) ? state.editor.text() : editorSeed(state, doc);
}

/** The document whose edits the unsaved flag stands for. */
export function unsavedDocument(state: WorkspaceState): DocumentRef | null {
  if (!state.unsaved) return null;
  return state.draft ?? shownDocument(state);
}

/** A document's file in the project, as project-wide operations name it. */
export function documentRelpath(doc: Pick<DocumentRef, 'kind' | 'filename'>): string {
  return `${doc.kind === 'chapter' ? 'manuscript' : 'notes'}/${doc.filename}`;
}

/**
 * The one accessor for the workspace's unsaved text: the unsaved document and its text wherever
 * it is kept (its live editor, or the draft kept while another view is shown).
 */
export function unsavedDocumentText(state: WorkspaceState): (DocumentRef & { text: string }) | null {
  const doc = unsavedDocument(state);
  if (!doc || !state.project) return null;
  if (state.editor && sameDocument(state.editorDoc, doc)) return { ...doc, text: state.editor.text() };
  if (sameDocument(state.draft, doc)) return { ...doc, text: state.draft!.text };
  return null;
}

/**
 * Every file whose text has edits not on disk: the open document (shown, or kept as a draft
 * while another view is shown) and, when `formFile` is given, the planning form's file.
 */
export function unsavedFiles(state: WorkspaceState, formFile: string | null): string[] {
  const doc = unsavedDocument(state);
  const files = doc ? [documentRelpath(doc)] : [];
  return formFile && !files.includes(formFile) ? [...files, formFile] : files;
}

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
