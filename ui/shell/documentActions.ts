/**
 * The open document's life: open a project, load and show chapters and notes, save, and bring the
 * editor back in step with the disk. Each document has one text of record (as last loaded or
 * saved); every new editor starts from it (or from the draft kept while another view was shown),
 * so no path through the views can bring back an older text.
 */
import { failureText } from '../api/client';
import { noteUnsavedChange } from '../kit/unsavedWork';
import type { ChapterEntry, ProjectRecord } from '../api/records';
import {
  applyOutlineTemplateFile,
  listChapters,
  readDocument,
  type DiskDocument,
  type OutlineTemplate,
} from './documentsApi';
import {
  documentRelpath,
  freshProjectState,
  isOpenDocument,
  recordPatch,
  recordText,
  recordVersion,
  sameDocument,
  shownDocument,
  unsavedDocument,
  type DocumentRef,
  type LiveEditor,
  type WorkspaceState,
  type WorkspaceStore,
} from './workspaceState';
import { createDocumentSaves, saveFirstQuestion } from './documentSaves';
import type { Questions } from './questions';
import { outlineNote } from './workspaceTypes';

export function discardQuestion(title: string): string {
  return `"${title}" has unsaved changes. Discard them?`;
}


/** Where the cursor goes when the next editor of a document is ready. */
interface FocusRequest {
  doc: Pick<DocumentRef, 'kind' | 'filename'>;
  at: 'start' | 'end';
}

export function createDocumentActions(store: WorkspaceStore, questions: Questions, onEditorGone: () => void = () => undefined) {
  const get = store.get;
  let focusRequest: FocusRequest | null = null;

  /** True while the project of `generation` is still the open one. */
  const stillOpen = (generation: number) => get().project !== null && get().generation === generation;

  const showError = (generation: number, error: unknown) => {
    if (stillOpen(generation)) store.update({ error: failureText(error) });
  };

  /** True when nothing unsaved stands in the way, or the author agreed to drop it. */
  function mayDiscardEdits(): boolean {
    const doc = unsavedDocument(get());
    return doc === null || questions.confirm(discardQuestion(doc.title));
  }

  async function openProject(record: ProjectRecord): Promise<void> {
    const generation = get().generation + 1;
    store.update({ ...freshProjectState(), project: record, generation });
    try {
      const chapters = await listChapters(record.root_path);
      if (!stillOpen(generation)) return;
      store.update({ chapters });
      if (chapters.length > 0) await loadChapter(chapters[0], { focus: 'start' });
    } catch (error) {
      showError(generation, error);
    }
  }

  /** Opens another project after asking about unsaved edits; false when the author said no. */
  async function switchProject(open: () => Promise<ProjectRecord>): Promise<boolean> {
    if (!mayDiscardEdits()) return false;
    await openProject(await open());
    return true;
  }

  /** Back to the project home. */
  function leaveProject() {
    store.update((state) => ({ project: null, generation: state.generation + 1, draft: null, unsaved: false }));
  }

  /** Replaces the open record without reloading anything (project settings). */
  function replaceProject(record: ProjectRecord) {
    if (get().project) store.update({ project: record });
  }

  /** Takes a freshly read file as the document's text of record; its editor is made anew. */
  function takeLoaded(doc: DocumentRef, disk: DiskDocument, extra: Partial<WorkspaceState>) {
    store.update((state) => ({
      ...recordPatch(doc.kind, disk.content, disk.version),
      loads: state.loads + 1,
      unsaved: false,
      draft: null,
      conflict: sameDocument(state.conflict?.doc ?? null, doc) ? null : state.conflict,
      ...extra,
    }));
  }

  /** Reads a chapter and shows it; unsaved edits are dropped (callers ask first). */
  async function loadChapter(entry: ChapterEntry, { focus }: { focus?: FocusRequest['at'] } = {}): Promise<void> {
    const { project, generation } = get();
    if (!project) return;
    store.update({ chapterLoading: true, error: null });
    try {
      const disk = await readDocument('chapter', project.root_path, entry.filename);
      if (!stillOpen(generation)) return;
      if (focus) focusRequest = { doc: { kind: 'chapter', filename: entry.filename }, at: focus };
      takeLoaded({ kind: 'chapter', ...entry }, disk, { openChapter: entry, view: 'editor' });
    } catch (error) {
      showError(generation, error);
    } finally {
      if (stillOpen(generation)) store.update({ chapterLoading: false });
    }
  }

  /** Reads a note and shows it; unsaved edits are dropped (callers ask first). */
  async function loadNote(filename: string, title: string, { focus }: { focus?: FocusRequest['at'] } = {}): Promise<void> {
    const { project, generation } = get();
    if (!project) return;
    store.update({ noteLoading: true, error: null });
    try {
      const disk = await readDocument('note', project.root_path, filename);
      if (!stillOpen(generation)) return;
      if (focus) focusRequest = { doc: { kind: 'note', filename }, at: focus };
      takeLoaded({ kind: 'note', filename, title }, disk, { openNote: { filename, title }, view: 'notes' });
    } catch (error) {
      showError(generation, error);
    } finally {
      if (stillOpen(generation)) store.update({ noteLoading: false });
    }
  }

  /**
   * True when `target` may be shown: nothing unsaved elsewhere, or the author agreed to drop it (then
   * it is dropped here, so the unsaved flag never speaks for another document).
   */
  function mayShow(target: Pick<DocumentRef, 'kind' | 'filename'>): boolean {
    const pending = unsavedDocument(get());
    if (pending === null || sameDocument(pending, target)) return true;
    if (!questions.confirm(discardQuestion(pending.title))) return false;
    store.update({ unsaved: false, draft: null });
    return true;
  }

  /**
   * The navigator's way to a chapter: nothing when it is shown already, back to it (with its
   * unsaved text) when it is the open one, else a load after asking about unsaved edits.
   */
  async function showChapter(entry: ChapterEntry): Promise<void> {
    const target = { kind: 'chapter' as const, filename: entry.filename };
    if (!mayShow(target)) return;
    if (get().openChapter?.filename === entry.filename) {
      if (get().view !== 'editor') store.update({ view: 'editor' });
      return;
    }
    await loadChapter(entry, { focus: 'start' });
  }

  /** The same for a note. */
  async function showNote(filename: string, title: string): Promise<void> {
    if (!mayShow({ kind: 'note', filename })) return;
    if (get().openNote?.filename === filename) {
      if (get().view !== 'notes') store.update({ view: 'notes' });
      return;
    }
    await loadNote(filename, title, { focus: 'start' });
  }

  /**
   * Reads the shown document again and, when the file changed and the author has not typed since,
   * makes it the text of record. Runs whenever an editor view comes back; quiet on failure.
   */
  async function refreshShownDocument(): Promise<boolean> {
    const before = get();
    const doc = shownDocument(before);
    if (!doc || !before.project || before.unsaved) return false;
    let disk: DiskDocument;
    try {
      disk = await readDocument(doc.kind, before.project.root_path, doc.filename);
    } catch {
      return false;
    }
    const now = get();
    const untouched =
      stillOpen(before.generation) && !now.unsaved && now.loads === before.loads && sameDocument(shownDocument(now), doc);
    if (!untouched) return false;
    if (disk.content === recordText(now, doc.kind)) {
      if (disk.version !== recordVersion(now, doc.kind)) store.update(recordPatch(doc.kind, disk.content, disk.version));
      return false;
    }
    takeLoaded(doc, disk, {});
    return true;
  }

  /** Regenerates notes/outline.md from a template and shows it; true when applied. */
  async function applyOutlineTemplate(templateType: OutlineTemplate): Promise<boolean> {
    const { project, generation } = get();
    if (!project) return false;
    store.update({ error: null });
    try {
      const content = await applyOutlineTemplateFile(project.root_path, templateType);
      if (!stillOpen(generation)) return false;
      // The next check against the disk learns the new file's version.
      takeLoaded({ kind: 'note', ...outlineNote }, { content, version: null }, { openNote: outlineNote, view: 'notes' });
      return true;
    } catch (error) {
      showError(generation, error);
      return false;
    }
  }

  /**
   * After a project-wide replace (or another change the app made, named by `changedBy`): the open
   * chapter or note that it changed is read again, whichever
   * view is shown; true when the shown document was reloaded. A document with edits not on disk
   * is never overwritten: the author gets the "Changed on disk" choices.
   */
  async function reloadAfterReplace(relpaths: string[], changedBy = 'Global Replace'): Promise<boolean> {
    const { project, generation, openChapter, openNote } = get();
    if (!project) return false;
    const touched: DocumentRef[] = [];
    if (openChapter && relpaths.includes(documentRelpath({ kind: 'chapter', ...openChapter }))) touched.push({ kind: 'chapter', ...openChapter });
    if (openNote && relpaths.includes(documentRelpath({ kind: 'note', ...openNote }))) touched.push({ kind: 'note', ...openNote });
    let shownReloaded = false;
    for (const doc of touched) {
      try {
        const disk = await readDocument(doc.kind, project.root_path, doc.filename);
        if (!stillOpen(generation) || !isOpenDocument(get(), doc)) continue;
        // Edits made since the replace was asked for are the author's: they choose, nothing is dropped.
        if (sameDocument(unsavedDocument(get()), doc)) {
          store.update({ conflict: { doc, disk: disk.content, diskVersion: disk.version, fromSave: false, changedBy } });
          continue;
        }
        const shown = sameDocument(shownDocument(get()), doc);
        store.update((state) => ({
          ...recordPatch(doc.kind, disk.content, disk.version),
          loads: state.loads + 1,
        }));
        shownReloaded ||= shown;
      } catch (error) {
        showError(generation, error);
      }
    }
    return shownReloaded;
  }

  /**
   * Puts text kept by the journal back into its document: the document is opened from disk and
   * the text becomes its unsaved edits (the author saves it, or not). True when restored.
   */
  async function restoreDraft(doc: DocumentRef, text: string): Promise<boolean> {
    if (!mayShow(doc)) return false;
    if (doc.kind === 'chapter') {
      const entry = get().chapters.find((chapter) => chapter.filename === doc.filename);
      if (!entry) return false;
      await loadChapter(entry, { focus: 'end' });
    } else {
      await loadNote(doc.filename, doc.title, { focus: 'end' });
    }
    if (!isOpenDocument(get(), doc) || !sameDocument(shownDocument(get()), doc)) return false;
    store.update((state) => ({ draft: { ...doc, text }, unsaved: true, loads: state.loads + 1 }));
    return true;
  }

  return {
    openProject,
    restoreDraft,
    switchProject,
    leaveProject,
    replaceProject,
    loadChapter,
    loadNote,
    showChapter,
    showNote,
    refreshShownDocument,
    ...createDocumentSaves({ store, questions, stillOpen, showError, takeLoaded }),
    applyOutlineTemplate,
    reloadAfterReplace,
    mayDiscardEdits,
    /** Whether the author wants `files` saved before `feature` reads the files on disk. */
    wantsSaveFirst: (feature: string, files: readonly string[]) => questions.confirm(saveFirstQuestion(feature, files)),
    markUnsaved: () => {
      if (!get().unsaved) store.update({ unsaved: true });
      // Every keystroke: the journal of unsaved text writes it shortly.
      noteUnsavedChange();
    },
    /** The editor of `doc` is ready: it becomes the live editor and takes up the draft it started from. */
    setEditor(editor: LiveEditor, doc: DocumentRef) {
      store.update((state) => ({ editor, editorDoc: doc, draft: sameDocument(state.draft, doc) ? null : state.draft }));
      if (focusRequest && sameDocument(focusRequest.doc, doc)) {
        const at = focusRequest.at === 'end' ? editor.length() : 0;
        editor.applyEdit({ changes: [], selection: { anchor: at, head: at } });
        editor.focus();
      }
      focusRequest = null;
    },
    /**
     * Forgets an editor that went away, unless another one took its place already. Unsaved text of
     * a document that is still open is kept as its draft, for when its view comes back.
     */
    dropEditor(editor: LiveEditor, doc: DocumentRef) {
      const state = get();
      if (state.editor !== editor) return;
      const keep = state.unsaved && isOpenDocument(state, doc);
      store.update({ editor: null, editorDoc: null, ...(keep ? { draft: { ...doc, text: editor.text() } } : {}) });
      onEditorGone();
    },
  };
}

export type DocumentActions = ReturnType<typeof createDocumentActions>;
