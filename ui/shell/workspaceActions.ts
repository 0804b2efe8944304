/**
 * The workspace's operations on the open project: the document life of `documentActions`, the
 * chapter list (create, rename, delete) and the view switches. Each asynchronous step reads the
 * store as it is when the step runs; a reply that belongs to a project that is no longer open is
 * dropped.
 */
import { failureText } from '../api/client';
import type { ChapterEntry } from '../api/records';
import { createStore, type Store } from '../api/store';
import { compareNumberOrder } from '../kit/numberOrder';
import { isSummaryAncestor, withoutChapter } from '../summaries';
import { createDocumentActions } from './documentActions';
import { browserQuestions, type Questions } from './questions';
import { createChapterFile, deleteChapterFile, listChapters, renameChapterFile } from './documentsApi';
import { shownDocument, type WorkspaceStore } from './workspaceState';
import type { ProfileType, WorkspaceView } from './workspaceTypes';

export type { Questions } from './questions';

export function deleteChapterQuestion(title: string): string {
  return `Delete "${title}"? This removes the chapter file (and its summary, if any) from disk and cannot be undone.`;
}

const byFilename = (a: ChapterEntry, b: ChapterEntry) => compareNumberOrder(a.filename, b.filename);

const shownKey = (state: ReturnType<WorkspaceStore['get']>) => {
  const doc = shownDocument(state);
  return doc ? `${doc.kind}:${doc.filename}` : null;
};

/**
 * Whenever an editor view comes back without a load (the back action of another view, a click on
 * the open document), the file is read again: something else may have written it meanwhile.
 */
function refreshOnReturn(store: WorkspaceStore, refresh: () => Promise<unknown>) {
  let last = { key: shownKey(store.get()), loads: store.get().loads, generation: store.get().generation };
  store.subscribe(() => {
    const state = store.get();
    const now = { key: shownKey(state), loads: state.loads, generation: state.generation };
    const returned = now.key !== null && now.key !== last.key && now.loads === last.loads && now.generation === last.generation;
    last = now;
    if (returned) void refresh();
  });
}

export function createWorkspaceActions(store: WorkspaceStore, questions: Questions = browserQuestions) {
  const get = store.get;
  // The selection changes with every cursor move; it lives apart so that it re-renders only its readers.
  const selection = createStore('');
  const documents = createDocumentActions(store, questions, () => selection.set(''));
  refreshOnReturn(store, documents.refreshShownDocument);

  const stillOpen = (generation: number) => get().project !== null && get().generation === generation;
  const showError = (generation: number, error: unknown) => {
    if (stillOpen(generation)) store.update({ error: failureText(error) });
  };

  async function createChapter(): Promise<void> {
    const { project, generation, chapters } = get();
    if (!project || !documents.mayDiscardEdits()) return;
    const answer = questions.prompt('Chapter title:', `Chapter ${chapters.length + 1}`);
    if (answer === null || !answer.trim()) return;
    store.update({ error: null });
    try {
      const entry = await createChapterFile(project.root_path, answer.trim());
      if (!stillOpen(generation)) return;
      store.update((state) => ({ chapters: [...state.chapters, entry].sort(byFilename) }));
      // Ready to type: the cursor after its heading.
      await documents.loadChapter(entry, { focus: 'end' });
    } catch (error) {
      showError(generation, error);
    }
  }

  async function renameChapter(filename: string, newTitle: string): Promise<void> {
    const { project, generation, chapters } = get();
    const entry = chapters.find((chapter) => chapter.filename === filename);
    const title = newTitle.trim();
    if (!project || !entry || !title || title === entry.title) return;
    try {
      const renamed = await renameChapterFile(project.root_path, filename, title);
      if (!stillOpen(generation)) return;
      store.update((state) => ({
        chapters: state.chapters.map((chapter) => (chapter.filename === filename ? { ...chapter, title: renamed } : chapter)),
        openChapter: state.openChapter?.filename === filename ? { ...state.openChapter, title: renamed } : state.openChapter,
        draft: state.draft?.kind === 'chapter' && state.draft.filename === filename ? { ...state.draft, title: renamed } : state.draft,
        error: null,
      }));
    } catch (error) {
      showError(generation, error);
    }
  }

  async function deleteChapter(entry: ChapterEntry): Promise<void> {
    const { project, generation } = get();
    if (!project) return;
    if (!questions.confirm(deleteChapterQuestion(entry.title))) return;
    try {
      await deleteChapterFile(project.root_path, entry.filename);
    } catch (error) {
      showError(generation, error);
      return;
    }
    if (!stillOpen(generation)) return;
    store.update((state) => {
      const expandedChapters = new Set(state.scope.expandedChapters);
      expandedChapters.delete(entry.filename);
      const wasOpen = state.openChapter?.filename === entry.filename;
      // A summary view of the deleted chapter has nothing left to show.
      const summaryShown = isSummaryAncestor(state.scope, state.view, entry.filename);
      const editsWereHere = wasOpen && (state.view === 'editor' || state.draft?.kind === 'chapter');
      return {
        chapters: state.chapters.filter((chapter) => chapter.filename !== entry.filename),
        scope: withoutChapter({ ...state.scope, expandedChapters }, entry.filename),
        ...(wasOpen ? { openChapter: null, chapterText: '' } : {}),
        ...(editsWereHere ? { unsaved: false, draft: null } : {}),
        ...(summaryShown ? { view: 'editor' as const } : {}),
        error: null,
      };
    });
  }

  /**
   * Reads the chapter list again after another screen wrote chapters (the pipeline's assembly);
   * with no chapter open, the first one opens. A shown document reads its own file on return.
   */
  async function refreshChapters(): Promise<void> {
    const { project, generation } = get();
    if (!project) return;
    try {
      const chapters = await listChapters(project.root_path);
      if (!stillOpen(generation)) return;
      store.update({ chapters });
      const { openChapter, view } = get();
      if (!openChapter && view === 'editor' && chapters.length > 0) await documents.loadChapter(chapters[0]);
    } catch (error) {
      showError(generation, error);
    }
  }

  return {
    ...documents,
    createChapter,
    renameChapter,
    deleteChapter,
    refreshChapters,
    setUnsaved: (unsaved: boolean) => store.update({ unsaved }),
    /** The text of the editor's main selection (empty for a cursor), for the features that act on it. */
    selection: selection as Store<string>,
    setSelectionText: (text: string) => selection.set(text),
    setView: (view: WorkspaceView) => store.update({ view }),
    openProfiles: (profileType: ProfileType) => store.update({ profileType, view: 'profiles' }),
    setError: (error: string | null) => store.update({ error }),
    toggleExpanded(filename: string) {
      store.update((state) => {
        const expandedChapters = new Set(state.scope.expandedChapters);
        if (!expandedChapters.delete(filename)) expandedChapters.add(filename);
        return { scope: { ...state.scope, expandedChapters } };
      });
    },
  };
}

export type WorkspaceActions = ReturnType<typeof createWorkspaceActions>;
