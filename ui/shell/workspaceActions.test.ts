import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiFailure } from '../api/client';

const docs = vi.hoisted(() => ({
  listChapters: vi.fn(),
  readDocument: vi.fn(),
  writeDocument: vi.fn(),
  createChapterFile: vi.fn(),
  renameChapterFile: vi.fn(),
  deleteChapterFile: vi.fn(),
  applyOutlineTemplateFile: vi.fn(),
}));
vi.mock('./documentsApi', async (original) => ({ ...(await original<object>()), ...docs }));

import { createWorkspaceActions, type Questions } from './workspaceActions';
import { createWorkspaceStore, editorSeed, unsavedFiles, type LiveEditor } from './workspaceState';
import type { ChapterEntry, ProjectRecord } from '../api/records';

const bookA: ProjectRecord = { root_path: '/books/a', title: 'A', series_id: null, genre: 'kept' };
const bookB: ProjectRecord = { root_path: '/books/b', title: 'B' };
const chapterDoc = (n: number) => ({ kind: 'chapter' as const, filename: `0${n}-chapter-${n}.md`, title: `Chapter ${n}` });
const chapter = (n: number, title = `Chapter ${n}`): ChapterEntry => ({
  filename: `0${n}-chapter-${n}.md`,
  title,
  path: `/books/a/manuscript/0${n}-chapter-${n}.md`,
});

/** A file as read from disk, with a version made from its text. */
const disk = (content: string) => ({ content, version: `v-${content}` });

/** A promise with its resolve and reject exposed, to hold a reply back. */
function deferred<T = void>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

function editorWith(initial: string) {
  let text = initial;
  const editor = {
    text: () => text,
    length: () => text.length,
    type: (more: string) => (text += more),
    applyEdit: () => undefined,
    focus: () => undefined,
  };
  return editor as unknown as LiveEditor & typeof editor;
}

function setup(answers: Partial<Questions> = {}) {
  const store = createWorkspaceStore();
  const questions: Questions = { confirm: vi.fn(() => true), prompt: vi.fn(() => null), ...answers };
  return { store, actions: createWorkspaceActions(store, questions), questions };
}

beforeEach(() => {
  Object.values(docs).forEach((fn) => fn.mockReset());
  docs.readDocument.mockImplementation(async (_kind: string, _root: string, filename: string) => disk(`# ${filename}\n\nsome text`));
  docs.writeDocument.mockImplementation(async (_k: string, _r: string, _f: string, content: string) => `v-${content}`);
});

describe('openProject', () => {
  it('lists the chapters and opens the first one, keeping the record whole', async () => {
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2)]);
    const { store, actions } = setup();
    await actions.openProject(bookA);
    const state = store.get();
    expect(state.project).toEqual(bookA);
    expect(state.chapters).toHaveLength(2);
    expect(state.openChapter?.filename).toBe('01-chapter-1.md');
    expect(state.chapterText).toBe('# 01-chapter-1.md\n\nsome text');
    expect(state.view).toBe('editor');
  });

  it('resets the open documents and the per-project state, and ends in editor', async () => {
    docs.listChapters.mockResolvedValue([chapter(1)]);
    const { store, actions } = setup();
    await actions.openProject(bookA);
    actions.toggleExpanded('01-chapter-1.md');
    await actions.loadNote('outline.md', 'Outline');
    actions.markUnsaved();
    docs.listChapters.mockResolvedValue([]);
    await actions.openProject(bookB);
    const state = store.get();
    expect(state).toMatchObject({ openNote: null, openChapter: null, noteText: '', view: 'editor', unsaved: false, chapters: [] });
    expect(state.scope.expandedChapters.size).toBe(0);
  });

  it('drops replies that belong to the project opened before', async () => {
    const slowList = deferred<ChapterEntry[]>();
    docs.listChapters.mockReturnValueOnce(slowList.promise).mockResolvedValueOnce([]);
    const { store, actions } = setup();
    const first = actions.openProject(bookA);
    await actions.openProject(bookB);
    slowList.resolve([chapter(1)]);
    await first;
    expect(store.get().project?.root_path).toBe('/books/b');
    expect(store.get().chapters).toEqual([]);
    expect(docs.readDocument).not.toHaveBeenCalled();
  });

  it('shows a failed list in the error strip and leaves the list empty', async () => {
    docs.listChapters.mockRejectedValue(new ApiFailure('Could not load project chapters.'));
    const { store, actions } = setup();
    await actions.openProject(bookA);
    expect(store.get()).toMatchObject({ error: 'Could not load project chapters.', chapters: [] });
  });
});

describe('saveOpenDocument', () => {
  async function openWithEditor(initial = 'first draft') {
    docs.listChapters.mockResolvedValue([chapter(1)]);
    docs.readDocument.mockResolvedValue(disk(initial));
    const ctx = setup();
    await ctx.actions.openProject(bookA);
    const editor = editorWith(initial);
    ctx.actions.setEditor(editor, chapterDoc(1));
    return { ...ctx, editor };
  }

  it('writes the whole text, clears the flag and makes it the text of record', async () => {
    const { store, actions, editor } = await openWithEditor();
    editor.type(' and more');
    actions.markUnsaved();
    expect(await actions.saveOpenDocument()).toBe(true);
    expect(docs.writeDocument).toHaveBeenCalledWith('chapter', '/books/a', '01-chapter-1.md', 'first draft and more', 'v-first draft');
    expect(store.get()).toMatchObject({ unsaved: false, chapterText: 'first draft and more' });
  });

  it('keeps the flag when the author typed while the save was on its way, recording what was written', async () => {
    const { store, actions, editor } = await openWithEditor();
    const slow = deferred();
    docs.writeDocument.mockReturnValue(slow.promise);
    actions.markUnsaved();
    const saving = actions.saveOpenDocument();
    editor.type(' typed during save');
    actions.markUnsaved();
    slow.resolve();
    await saving;
    expect(store.get().unsaved).toBe(true);
    expect(store.get().chapterText).toBe('first draft');
  });

  it('keeps the flag and shows the error when the save fails', async () => {
    const { store, actions } = await openWithEditor();
    docs.writeDocument.mockRejectedValue(new ApiFailure('Could not save.'));
    actions.markUnsaved();
    expect(await actions.saveOpenDocument()).toBe(false);
    expect(store.get()).toMatchObject({ unsaved: true, error: 'Could not save.' });
  });

  it('writes the note in the notes view, even unchanged', async () => {
    const { actions } = await openWithEditor();
    await actions.loadNote('style-guide.md', 'Style Guide');
    actions.setEditor(editorWith('note text'), { kind: 'note', filename: 'style-guide.md', title: 'Style Guide' });
    await actions.saveOpenDocument();
    expect(docs.writeDocument).toHaveBeenLastCalledWith('note', '/books/a', 'style-guide.md', 'note text', expect.any(String));
  });

  it('does not touch the next project when a save of the previous one answers late', async () => {
    const { store, actions } = await openWithEditor();
    const slow = deferred();
    docs.writeDocument.mockReturnValue(slow.promise);
    const saving = actions.saveOpenDocument();
    docs.listChapters.mockResolvedValue([]);
    await actions.openProject(bookB);
    actions.markUnsaved();
    slow.resolve();
    await saving;
    expect(store.get()).toMatchObject({ unsaved: true, chapterText: '', project: bookB });
  });

  it('does nothing without an editor or a document', async () => {
    docs.listChapters.mockResolvedValue([]);
    const { actions } = setup();
    expect(await actions.saveOpenDocument()).toBe(false);
    await actions.openProject(bookA);
    actions.setEditor(editorWith('x'), chapterDoc(1));
    expect(await actions.saveOpenDocument()).toBe(false);
    expect(docs.writeDocument).not.toHaveBeenCalled();
  });
});

describe('chapters', () => {
  it('proposes the next chapter number, adds the new one in file-name order and opens it', async () => {
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2), chapter(3)]);
    const prompt = vi.fn(() => '  The Storm  ');
    const { store, actions } = setup({ prompt });
    await actions.openProject(bookA);
    docs.createChapterFile.mockResolvedValue({ filename: '04-the-storm.md', title: 'The Storm', path: '' });
    store.update({ chapters: [chapter(3), chapter(1), chapter(2)] });
    await actions.createChapter();
    expect(prompt).toHaveBeenCalledWith('Chapter title:', 'Chapter 4');
    expect(docs.createChapterFile).toHaveBeenCalledWith('/books/a', 'The Storm');
    expect(store.get().chapters.map((c) => c.filename)).toEqual([
      '01-chapter-1.md',
      '02-chapter-2.md',
      '03-chapter-3.md',
      '04-the-storm.md',
    ]);
    expect(store.get().openChapter?.filename).toBe('04-the-storm.md');
  });

  it('puts the cursor at the start of an opened chapter and at the end of a new one', async () => {
    docs.listChapters.mockResolvedValue([chapter(1)]);
    const { actions } = setup({ prompt: () => 'The Storm' });
    await actions.openProject(bookA);
    const opened = { length: () => 9, applyEdit: vi.fn(), focus: vi.fn(), text: () => '' };
    actions.setEditor(opened as unknown as LiveEditor, chapterDoc(1));
    expect(opened.applyEdit).toHaveBeenCalledWith({ changes: [], selection: { anchor: 0, head: 0 } });
    expect(opened.focus).toHaveBeenCalled();

    docs.createChapterFile.mockResolvedValue({ filename: '02-the-storm.md', title: 'The Storm', path: '' });
    await actions.createChapter();
    const created = { length: () => 12, applyEdit: vi.fn(), focus: vi.fn() };
    actions.setEditor(created as unknown as LiveEditor, { kind: 'chapter', filename: '02-the-storm.md', title: 'The Storm' });
    expect(created.applyEdit).toHaveBeenCalledWith({ changes: [], selection: { anchor: 12, head: 12 } });
    expect(created.focus).toHaveBeenCalled();
  });

  it.each([[null], [''], ['   ']])('a prompt answer of %j creates nothing', async (answer) => {
    docs.listChapters.mockResolvedValue([]);
    const { actions } = setup({ prompt: () => answer });
    await actions.openProject(bookA);
    await actions.createChapter();
    expect(docs.createChapterFile).not.toHaveBeenCalled();
  });

  it.each([['Chapter 1'], ['  Chapter 1 '], ['   '], ['']])('renaming to %j sends nothing', async (title) => {
    docs.listChapters.mockResolvedValue([chapter(1)]);
    const { actions } = setup();
    await actions.openProject(bookA);
    await actions.renameChapter('01-chapter-1.md', title);
    expect(docs.renameChapterFile).not.toHaveBeenCalled();
  });

  it('renames the entry and the open chapter with the returned title', async () => {
    docs.listChapters.mockResolvedValue([chapter(1)]);
    docs.renameChapterFile.mockResolvedValue('The Long Night');
    const { store, actions } = setup();
    await actions.openProject(bookA);
    await actions.renameChapter('01-chapter-1.md', ' The long night ');
    expect(docs.renameChapterFile).toHaveBeenCalledWith('/books/a', '01-chapter-1.md', 'The long night');
    expect(store.get().chapters[0].title).toBe('The Long Night');
    expect(store.get().openChapter).toMatchObject({ filename: '01-chapter-1.md', title: 'The Long Night' });
  });

  it('asks before deleting and closes the deleted open chapter', async () => {
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2)]);
    const confirm = vi.fn(() => true);
    const { store, actions } = setup({ confirm });
    await actions.openProject(bookA);
    actions.toggleExpanded('01-chapter-1.md');
    actions.markUnsaved();
    await actions.deleteChapter(chapter(1));
    expect(confirm).toHaveBeenCalledWith(
      'Delete "Chapter 1"? This removes the chapter file (and its summary, if any) from disk and cannot be undone.',
    );
    expect(store.get()).toMatchObject({ openChapter: null, chapterText: '', unsaved: false });
    expect(store.get().chapters.map((c) => c.filename)).toEqual(['02-chapter-2.md']);
    expect(store.get().scope.expandedChapters.has('01-chapter-1.md')).toBe(false);
  });

  it('keeps everything on cancel or on a failed delete', async () => {
    docs.listChapters.mockResolvedValue([chapter(1)]);
    let answer = false;
    const { store, actions } = setup({ confirm: () => answer });
    await actions.openProject(bookA);
    await actions.deleteChapter(chapter(1));
    expect(docs.deleteChapterFile).not.toHaveBeenCalled();
    answer = true;
    docs.deleteChapterFile.mockRejectedValue(new ApiFailure('Chapter not found.', 404));
    await actions.deleteChapter(chapter(1));
    expect(store.get()).toMatchObject({ error: 'Chapter not found.', openChapter: chapter(1) });
    expect(store.get().chapters).toHaveLength(1);
  });
});

describe('outline template and global replace', () => {
  it('puts the new outline into the note editor and clears the flag', async () => {
    docs.listChapters.mockResolvedValue([]);
    docs.applyOutlineTemplateFile.mockResolvedValue('---\ntype: short_story\n---\n## Hook');
    const { store, actions } = setup();
    await actions.openProject(bookA);
    await actions.loadNote('outline.md', 'Outline');
    actions.markUnsaved();
    expect(await actions.applyOutlineTemplate('short_story')).toBe(true);
    expect(docs.applyOutlineTemplateFile).toHaveBeenCalledWith('/books/a', 'short_story');
    expect(store.get()).toMatchObject({ noteText: '---\ntype: short_story\n---\n## Hook', unsaved: false });
  });

  it('reloads the open chapter only when the replace touched it, and never over unsaved edits', async () => {
    docs.listChapters.mockResolvedValue([chapter(1)]);
    const { store, actions } = setup();
    await actions.openProject(bookA);
    expect(await actions.reloadAfterReplace(['manuscript/02-other.md'])).toBe(false);
    docs.readDocument.mockResolvedValue(disk('replaced'));
    expect(await actions.reloadAfterReplace(['manuscript/01-chapter-1.md'])).toBe(true);
    expect(store.get()).toMatchObject({ chapterText: 'replaced', unsaved: false });

    actions.markUnsaved();
    docs.readDocument.mockResolvedValue(disk('replaced again'));
    expect(await actions.reloadAfterReplace(['manuscript/01-chapter-1.md'])).toBe(false);
    expect(store.get()).toMatchObject({
      chapterText: 'replaced',
      unsaved: true,
      conflict: { disk: 'replaced again', fromSave: false, changedBy: 'Global Replace' },
    });
    // The conflict names what changed the file: the app itself here, not another program.
    expect(await actions.reloadAfterReplace(['manuscript/01-chapter-1.md'], 'the outline template you applied')).toBe(false);
    expect(store.get().conflict?.changedBy).toBe('the outline template you applied');
  });
});

type Actions = ReturnType<typeof setup>['actions'];

describe('one text of record per open document', () => {
  async function openChapterOne(initial = 'on disk') {
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2)]);
    docs.readDocument.mockResolvedValue(disk(initial));
    const ctx = setup();
    await ctx.actions.openProject(bookA);
    const editor = editorWith(initial);
    ctx.actions.setEditor(editor, chapterDoc(1));
    return { ...ctx, editor };
  }
  const flush = () => new Promise((done) => setTimeout(done, 0));

  it('a new editor after a save and a trip to another view starts from the saved text', async () => {
    const { store, actions, editor } = await openChapterOne();
    editor.type(' and the new paragraph');
    actions.markUnsaved();
    await actions.saveOpenDocument();
    actions.setView('chapter_summary');
    actions.dropEditor(editor, chapterDoc(1));
    docs.readDocument.mockResolvedValue(disk('on disk and the new paragraph'));
    actions.setView('editor');
    await flush();
    expect(editorSeed(store.get(), chapterDoc(1))).toBe('on disk and the new paragraph');
    expect(store.get().unsaved).toBe(false);
  });

  it('keeps unsaved text as a draft while another view is shown, and saves it from there', async () => {
    const { store, actions, editor } = await openChapterOne();
    editor.type(' unsaved words');
    actions.markUnsaved();
    actions.setView('chapter_summary');
    actions.dropEditor(editor, chapterDoc(1));
    expect(store.get().draft).toMatchObject({ filename: '01-chapter-1.md', text: 'on disk unsaved words' });
    expect(await actions.saveOpenDocument()).toBe(true);
    expect(docs.writeDocument).toHaveBeenLastCalledWith('chapter', '/books/a', '01-chapter-1.md', 'on disk unsaved words', 'v-on disk');
    expect(store.get()).toMatchObject({ draft: null, unsaved: false, chapterText: 'on disk unsaved words' });
  });

  it('brings the draft back into the next editor and reads nothing meanwhile', async () => {
    const { store, actions, editor } = await openChapterOne();
    editor.type(' unsaved');
    actions.markUnsaved();
    actions.setView('profiles');
    actions.dropEditor(editor, chapterDoc(1));
    docs.readDocument.mockClear();
    await actions.showChapter(chapter(1));
    await flush();
    expect(docs.readDocument).not.toHaveBeenCalled();
    expect(editorSeed(store.get(), chapterDoc(1))).toBe('on disk unsaved');
    actions.setEditor(editorWith('on disk unsaved'), chapterDoc(1));
    expect(store.get()).toMatchObject({ draft: null, unsaved: true, view: 'editor' });
  });

  it('reads the file again when the editor comes back and takes a change made meanwhile', async () => {
    const { store, actions, editor } = await openChapterOne();
    actions.setView('pipeline');
    actions.dropEditor(editor, chapterDoc(1));
    const loads = store.get().loads;
    docs.readDocument.mockResolvedValue(disk('written by someone else'));
    actions.setView('editor');
    await flush();
    expect(store.get()).toMatchObject({ chapterText: 'written by someone else', loads: loads + 1, unsaved: false });
  });

  it.each([
    ['the open chapter in the editor', async () => undefined, (a: Actions) => a.showChapter(chapter(1))],
    ['the open note in the notes view', (a: Actions) => a.loadNote('style-guide.md', 'Style Guide'), (a: Actions) => a.showNote('style-guide.md', 'Style Guide')],
  ])('clicking %s again reads nothing and keeps the edits', async (_name, open, click) => {
    const { store, actions } = await openChapterOne();
    await open(actions);
    docs.readDocument.mockClear();
    actions.markUnsaved();
    await click(actions);
    expect(docs.readDocument).not.toHaveBeenCalled();
    expect(store.get().unsaved).toBe(true);
  });

  it('asks before another document drops unsaved edits, and does nothing on No', async () => {
    const confirm = vi.fn(() => false);
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2)]);
    const { store, actions } = setup({ confirm });
    await actions.openProject(bookA);
    actions.markUnsaved();
    for (const go of [() => actions.showChapter(chapter(2)), () => actions.showNote('style-guide.md', 'Style Guide'), () => actions.createChapter()]) {
      await go();
    }
    expect(confirm).toHaveBeenCalledTimes(3);
    expect(confirm).toHaveBeenCalledWith('"Chapter 1" has unsaved changes. Discard them?');
    expect(store.get()).toMatchObject({ openChapter: chapter(1), openNote: null, unsaved: true });
    confirm.mockReturnValue(true);
    await actions.showChapter(chapter(2));
    expect(store.get()).toMatchObject({ openChapter: chapter(2), unsaved: false });
  });

  it('a template equal to the loaded outline still replaces the editor and its edits', async () => {
    docs.listChapters.mockResolvedValue([]);
    docs.readDocument.mockResolvedValue(disk('## Same'));
    docs.applyOutlineTemplateFile.mockResolvedValue('## Same');
    const { store, actions } = setup();
    await actions.openProject(bookA);
    await actions.loadNote('outline.md', 'Outline');
    actions.markUnsaved();
    const loads = store.get().loads;
    await actions.applyOutlineTemplate('novel');
    expect(store.get()).toMatchObject({ noteText: '## Same', unsaved: false, loads: loads + 1 });
  });

  it('a draft kept while another view is shown is among the unsaved files, beside the planning form', async () => {
    const { store, actions, editor } = await openChapterOne();
    editor.type(', typed, not saved');
    actions.markUnsaved();
    actions.setView('outline_planner');
    actions.dropEditor(editor, chapterDoc(1));
    expect(store.get().draft?.text).toBe('on disk, typed, not saved');
    expect(unsavedFiles(store.get(), null)).toEqual(['manuscript/01-chapter-1.md']);
    expect(unsavedFiles(store.get(), 'notes/outline.md')).toEqual(['manuscript/01-chapter-1.md', 'notes/outline.md']);
    expect(await actions.saveOpenDocument()).toBe(true);
    expect(docs.writeDocument).toHaveBeenLastCalledWith('chapter', '/books/a', '01-chapter-1.md', 'on disk, typed, not saved', 'v-on disk');
    expect(unsavedFiles(store.get(), null)).toEqual([]);
  });

  it('a replace that touched the open chapter while another view was shown updates its text of record', async () => {
    const { store, actions, editor } = await openChapterOne();
    actions.setView('outline_planner');
    actions.dropEditor(editor, chapterDoc(1));
    docs.readDocument.mockResolvedValue(disk('replaced while away'));
    expect(await actions.reloadAfterReplace(['manuscript/01-chapter-1.md'])).toBe(false);
    expect(store.get().chapterText).toBe('replaced while away');
  });
});

describe('refreshChapters', () => {
  it('lists the chapters another screen wrote and opens the first when none was open', async () => {
    docs.listChapters.mockResolvedValue([]);
    const { store, actions } = setup();
    await actions.openProject(bookA);
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2)]);
    await actions.refreshChapters();
    expect(store.get().chapters).toHaveLength(2);
    expect(store.get().openChapter?.filename).toBe('01-chapter-1.md');
  });

  it('keeps the open chapter, whose own file is read on return', async () => {
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2)]);
    const { store, actions } = setup();
    await actions.openProject(bookA);
    await actions.loadChapter(chapter(2));
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2), chapter(3)]);
    const reads = docs.readDocument.mock.calls.length;
    await actions.refreshChapters();
    expect(store.get().chapters).toHaveLength(3);
    expect(store.get().openChapter?.filename).toBe('02-chapter-2.md');
    expect(docs.readDocument.mock.calls.length).toBe(reads);
  });
});
