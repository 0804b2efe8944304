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
vi.mock('./documentsApi', () => docs);

import { createWorkspaceActions, type Questions } from './workspaceActions';
import { createWorkspaceStore, type LiveEditor } from './workspaceState';
import type { ChapterEntry, ProjectRecord } from '../api/records';

const bookA: ProjectRecord = { root_path: '/books/a', title: 'A', series_id: null, genre: 'kept' };
const bookB: ProjectRecord = { root_path: '/books/b', title: 'B' };
const chapter = (n: number, title = `Chapter ${n}`): ChapterEntry => ({
  filename: `0${n}-chapter-${n}.md`,
  title,
  path: `/books/a/manuscript/0${n}-chapter-${n}.md`,
});

/** A promise with its resolve and reject exposed, to hold a reply back. */
function deferred<T = void>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

function editorWith(initial: string) {
  let text = initial;
  const editor = { text: () => text, type: (more: string) => (text += more) };
  return editor as unknown as LiveEditor & typeof editor;
}

function setup(answers: Partial<Questions> = {}) {
  const store = createWorkspaceStore();
  const questions: Questions = { confirm: vi.fn(() => true), prompt: vi.fn(() => null), ...answers };
  return { store, actions: createWorkspaceActions(store, questions), questions };
}

beforeEach(() => {
  Object.values(docs).forEach((fn) => fn.mockReset());
  docs.readDocument.mockImplementation(async (_kind: string, _root: string, filename: string) => `# ${filename}\n\nsome text`);
  docs.writeDocument.mockResolvedValue(undefined);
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
    expect(state.reviewedText).toBe(state.chapterText);
    expect(state.wordCount).toBe(4);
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
    docs.readDocument.mockResolvedValue(initial);
    const ctx = setup();
    await ctx.actions.openProject(bookA);
    const editor = editorWith(initial);
    ctx.actions.setEditor(editor);
    return { ...ctx, editor };
  }

  it('writes the whole text, clears the flag and refreshes the count and reviewed text', async () => {
    const { store, actions, editor } = await openWithEditor();
    editor.type(' and more');
    actions.markUnsaved();
    expect(await actions.saveOpenDocument()).toBe(true);
    expect(docs.writeDocument).toHaveBeenCalledWith('chapter', '/books/a', '01-chapter-1.md', 'first draft and more');
    expect(store.get()).toMatchObject({ unsaved: false, wordCount: 4, reviewedText: 'first draft and more' });
  });

  it('keeps the flag when the author typed while the save was on its way', async () => {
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
    expect(store.get().reviewedText).toBe('first draft');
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
    actions.setEditor(editorWith('note text'));
    await actions.saveOpenDocument();
    expect(docs.writeDocument).toHaveBeenLastCalledWith('note', '/books/a', 'style-guide.md', 'note text');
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
    expect(store.get()).toMatchObject({ unsaved: true, reviewedText: '', project: bookB });
  });

  it('does nothing without an editor or a document', async () => {
    docs.listChapters.mockResolvedValue([]);
    const { actions } = setup();
    expect(await actions.saveOpenDocument()).toBe(false);
    await actions.openProject(bookA);
    actions.setEditor(editorWith('x'));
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

  it('puts the cursor at the end of a new chapter, but not of a chapter merely opened', async () => {
    docs.listChapters.mockResolvedValue([chapter(1)]);
    const { actions } = setup({ prompt: () => 'The Storm' });
    await actions.openProject(bookA);
    const opened = { length: () => 9, applyEdit: vi.fn(), focus: vi.fn() };
    actions.setEditor(opened as unknown as LiveEditor);
    expect(opened.focus).not.toHaveBeenCalled();

    docs.createChapterFile.mockResolvedValue({ filename: '02-the-storm.md', title: 'The Storm', path: '' });
    await actions.createChapter();
    const created = { length: () => 12, applyEdit: vi.fn(), focus: vi.fn() };
    actions.setEditor(created as unknown as LiveEditor);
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
    expect(store.get()).toMatchObject({ openChapter: null, chapterText: '', unsaved: false, wordCount: 0 });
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

  it('reloads the open chapter only when the replace touched it', async () => {
    docs.listChapters.mockResolvedValue([chapter(1)]);
    const { store, actions } = setup();
    await actions.openProject(bookA);
    expect(await actions.reloadAfterReplace(['manuscript/02-other.md'])).toBe(false);
    docs.readDocument.mockResolvedValue('replaced');
    actions.markUnsaved();
    expect(await actions.reloadAfterReplace(['manuscript/01-chapter-1.md'])).toBe(true);
    expect(store.get()).toMatchObject({ chapterText: 'replaced', unsaved: false });
  });
});

describe('refreshChapters', () => {
  it('lists chapters another screen wrote and opens the first when none was open', async () => {
    docs.listChapters.mockResolvedValue([]);
    const { store, actions } = setup();
    await actions.openProject(bookA);
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2)]);
    await actions.refreshChapters();
    expect(store.get().chapters).toHaveLength(2);
    expect(store.get().openChapter?.filename).toBe('01-chapter-1.md');
  });

  it('reads the open chapter again, unless it has unsaved edits', async () => {
    docs.listChapters.mockResolvedValue([chapter(1), chapter(2)]);
    const { store, actions } = setup();
    await actions.openProject(bookA);
    await actions.loadChapter(chapter(2));
    docs.readDocument.mockResolvedValue('# Rewritten\n');
    await actions.refreshChapters();
    expect(store.get()).toMatchObject({ chapterText: '# Rewritten\n', openChapter: { filename: '02-chapter-2.md' } });

    actions.markUnsaved();
    docs.readDocument.mockResolvedValue('# Again\n');
    await actions.refreshChapters();
    expect(store.get().chapterText).toBe('# Rewritten\n');
  });
});
