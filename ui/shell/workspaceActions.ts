/**
 * The workspace's operations on the open project: open, load, save, create, rename and delete.
 * Each asynchronous step reads the store as it is when the step runs; a reply that belongs to a
 * project that is no longer open is dropped.
 */
import { isSummaryAncestor, withoutChapter } from '../summaries';
import { failureText } from '../api/client';
import {
  applyOutlineTemplateFile,
  createChapterFile,
  deleteChapterFile,
  listChapters,
  readDocument,
  renameChapterFile,
  writeDocument,
  type OutlineTemplate,
} from './documentsApi';
import { countWords } from './wordCount';
import { freshProjectState, type LiveEditor, type WorkspaceStore } from './workspaceState';
import type { ChapterEntry, ProjectRecord } from '../api/records';
import { outlineNote, type ProfileType, type WorkspaceView } from './workspaceTypes';

/** The web view's modal questions (replaced in tests). */
export interface Questions {
  confirm(message: string): boolean;
  prompt(message: string, proposal: string): string | null;
}

const browserQuestions: Questions = {
  confirm: (message) => window.confirm(message),
  prompt: (message, proposal) => window.prompt(message, proposal),
};

export function deleteChapterQuestion(title: string): string {
  return `Delete "${title}"? This removes the chapter file (and its summary, if any) from disk and cannot be undone.`;
}

const byFilename = (a: ChapterEntry, b: ChapterEntry) => a.filename.localeCompare(b.filename);

export function createWorkspaceActions(store: WorkspaceStore, questions: Questions = browserQuestions) {
  const get = store.get;
  /** The file name of a chapter just created, whose editor takes the focus when ready. */
  let focusOnReady: string | null = null;

  /** True while the project of `generation` is still the open one. */
  const stillOpen = (generation: number) => get().project !== null && get().generation === generation;

  const showError = (generation: number, error: unknown) => {
    if (stillOpen(generation)) store.update({ error: failureText(error) });
  };

  async function openProject(record: ProjectRecord): Promise<void> {
    const generation = get().generation + 1;
    store.update({ ...freshProjectState(), project: record, generation });
    try {
      const chapters = await listChapters(record.root_path);
      if (!stillOpen(generation)) return;
      store.update({ chapters });
      if (chapters.length > 0) await loadChapter(chapters[0]);
    } catch (error) {
      showError(generation, error);
    }
  }

  /** Back to the project home; nothing asks about unsaved edits. */
  function closeProject() {
    store.update((state) => ({ project: null, generation: state.generation + 1 }));
  }

  /** Replaces the open record without reloading anything (project settings). */
  function replaceProject(record: ProjectRecord) {
    if (get().project) store.update({ project: record });
  }

  async function loadChapter(entry: ChapterEntry): Promise<void> {
    const { project, generation } = get();
    if (!project) return;
    store.update({ chapterLoading: true, error: null });
    try {
      const content = await readDocument('chapter', project.root_path, entry.filename);
      if (!stillOpen(generation)) return;
      store.update({
        chapterText: content,
        reviewedText: content,
        openChapter: entry,
        view: 'editor',
        unsaved: false,
        wordCount: countWords(content),
      });
    } catch (error) {
      showError(generation, error);
    } finally {
      if (stillOpen(generation)) store.update({ chapterLoading: false });
    }
  }

  async function loadNote(filename: string, title: string): Promise<void> {
    const { project, generation } = get();
    if (!project) return;
    store.update({ noteLoading: true, error: null });
    try {
      const content = await readDocument('note', project.root_path, filename);
      if (!stillOpen(generation)) return;
      store.update({
        noteText: content,
        openNote: { filename, title },
        view: 'notes',
        unsaved: false,
        wordCount: countWords(content),
      });
    } catch (error) {
      showError(generation, error);
    } finally {
      if (stillOpen(generation)) store.update({ noteLoading: false });
    }
  }

  /** Writes the shown document; true when it was written. Ctrl+S writes even an unchanged text. */
  async function saveOpenDocument(): Promise<boolean> {
    const state = get();
    const { editor, project, generation } = state;
    if (!editor || !project) return false;
    const target =
      state.view === 'notes' && state.openNote
        ? { kind: 'note' as const, filename: state.openNote.filename }
        : state.openChapter
          ? { kind: 'chapter' as const, filename: state.openChapter.filename }
          : null;
    if (!target) return false;

    const written = editor.text();
    store.update({ error: null });
    try {
      await writeDocument(target.kind, project.root_path, target.filename, written);
    } catch (error) {
      showError(generation, error);
      return false;
    }
    if (!stillOpen(generation)) return true;

    const now = get();
    const sameEditor = now.editor === editor;
    store.update({
      // Typing during the save keeps the document unsaved: only the text that was written is saved.
      ...(sameEditor ? { wordCount: countWords(written), unsaved: editor.text() === written ? false : now.unsaved } : {}),
      ...(target.kind === 'chapter' && now.openChapter?.filename === target.filename ? { reviewedText: written } : {}),
    });
    return true;
  }

  async function createChapter(): Promise<void> {
    const { project, generation, chapters } = get();
    if (!project) return;
    const answer = questions.prompt('Chapter title:', `Chapter ${chapters.length + 1}`);
    if (answer === null || !answer.trim()) return;
    store.update({ error: null });
    try {
      const entry = await createChapterFile(project.root_path, answer.trim());
      if (!stillOpen(generation)) return;
      store.update((state) => ({ chapters: [...state.chapters, entry].sort(byFilename) }));
      focusOnReady = entry.filename;
      await loadChapter(entry);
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
      return {
        chapters: state.chapters.filter((chapter) => chapter.filename !== entry.filename),
        scope: withoutChapter({ ...state.scope, expandedChapters }, entry.filename),
        ...(wasOpen ? { openChapter: null, chapterText: '', reviewedText: '', unsaved: false, wordCount: 0 } : {}),
        ...(summaryShown ? { view: 'editor' as const } : {}),
        error: null,
      };
    });
  }

  /** Regenerates notes/outline.md from a template; true when applied. */
  async function applyOutlineTemplate(templateType: OutlineTemplate): Promise<boolean> {
    const { project, generation } = get();
    if (!project) return false;
    store.update({ error: null });
    try {
      const content = await applyOutlineTemplateFile(project.root_path, templateType);
      if (!stillOpen(generation)) return false;
      store.update({ noteText: content, openNote: outlineNote, unsaved: false, wordCount: countWords(content) });
      return true;
    } catch (error) {
      showError(generation, error);
      return false;
    }
  }

  /**
   * Reads the chapter list again after another screen wrote chapters (the pipeline's assembly).
   * The open chapter is read again unless it has unsaved edits; without one, the first opens.
   */
  async function refreshChapters(): Promise<void> {
    const { project, generation } = get();
    if (!project) return;
    try {
      const chapters = await listChapters(project.root_path);
      if (!stillOpen(generation)) return;
      store.update({ chapters });
      const { openChapter, unsaved } = get();
      const current = openChapter ? chapters.find((chapter) => chapter.filename === openChapter.filename) : undefined;
      if (current && !unsaved) await loadChapter(current);
      else if (!openChapter && chapters.length > 0) await loadChapter(chapters[0]);
    } catch (error) {
      showError(generation, error);
    }
  }

  /** Reloads the shown document when a Global Replace changed it; true when it did. */
  async function reloadAfterReplace(relpaths: string[]): Promise<boolean> {
    const { view, openChapter, openNote } = get();
    if (view === 'editor' && openChapter && relpaths.includes(`manuscript/${openChapter.filename}`)) {
      await loadChapter(openChapter);
      return true;
    }
    if (view === 'notes' && openNote && relpaths.includes(`notes/${openNote.filename}`)) {
      await loadNote(openNote.filename, openNote.title);
      return true;
    }
    return false;
  }

  return {
    openProject,
    closeProject,
    replaceProject,
    loadChapter,
    loadNote,
    saveOpenDocument,
    createChapter,
    renameChapter,
    deleteChapter,
    applyOutlineTemplate,
    reloadAfterReplace,
    refreshChapters,
    markUnsaved: () => {
      if (!get().unsaved) store.update({ unsaved: true });
    },
    setUnsaved: (unsaved: boolean) => store.update({ unsaved }),
    setEditor(editor: LiveEditor | null) {
      store.update({ editor });
      // A chapter just created is ready to type into: cursor after its heading.
      if (editor && focusOnReady && get().openChapter?.filename === focusOnReady) {
        const end = editor.length();
        editor.applyEdit({ changes: [], selection: { anchor: end, head: end } });
        editor.focus();
      }
      focusOnReady = null;
    },
    /** Forgets an editor that went away, unless another one took its place already. */
    dropEditor(editor: LiveEditor) {
      if (get().editor === editor) store.update({ editor: null, selectionText: '' });
    },
    setSelectionText: (selectionText: string) => store.update({ selectionText }),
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
