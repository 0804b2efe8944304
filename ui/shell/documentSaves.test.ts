import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiFailure } from '../api/client';

const docs = vi.hoisted(() => ({
  listChapters: vi.fn(),
  readDocument: vi.fn(),
  writeDocument: vi.fn(),
  restoreDocumentVersion: vi.fn(),
}));
vi.mock('./documentsApi', async (original) => ({ ...(await original<object>()), ...docs }));
const versions = vi.hoisted(() => ({ diskVersion: vi.fn() }));
vi.mock('../versions', () => versions);

import { createWorkspaceActions, type Questions } from './workspaceActions';
import { createWorkspaceStore, type LiveEditor } from './workspaceState';

const chapterOne = { filename: '01-one.md', title: 'One', path: '' };
const doc = { kind: 'chapter' as const, filename: '01-one.md', title: 'One' };
const disk = (content: string) => ({ content, version: `v-${content}` });
const refused = (content: string) => new ApiFailure('The file changed on disk.', 409, { detail: 'x', content, version: `v-${content}` });

function editorWith(initial: string) {
  let text = initial;
  const editor = { text: () => text, length: () => text.length, set: (t: string) => (text = t), applyEdit: () => undefined, focus: () => undefined };
  return editor as unknown as LiveEditor & typeof editor;
}

async function open(answers: Partial<Questions> = {}) {
  const store = createWorkspaceStore();
  const questions: Questions = { confirm: vi.fn(() => true), prompt: vi.fn(() => null), ...answers };
  const actions = createWorkspaceActions(store, questions);
  docs.listChapters.mockResolvedValue([chapterOne]);
  docs.readDocument.mockResolvedValue(disk('mine on disk'));
  await actions.openProject({ root_path: '/b', title: 'B' });
  const editor = editorWith('mine on disk');
  actions.setEditor(editor, doc);
  return { store, actions, editor, questions };
}

beforeEach(() => {
  Object.values(docs).forEach((fn) => fn.mockReset());
  versions.diskVersion.mockReset();
  docs.writeDocument.mockImplementation(async (_k: string, _r: string, _f: string, content: string) => `v-${content}`);
  docs.restoreDocumentVersion.mockImplementation(async (_k: string, _r: string, _f: string, content: string) => `v-${content}`);
});

describe('saving beside other editors', () => {
  it('a refused save keeps the text unsaved and asks; keep mine writes over exactly what is on disk now', async () => {
    const { store, actions, editor } = await open();
    editor.set('my new text');
    actions.markUnsaved();
    docs.writeDocument.mockRejectedValueOnce(refused('their text'));
    expect(await actions.saveOpenDocument()).toBe(false);
    expect(store.get()).toMatchObject({ unsaved: true, conflict: { disk: 'their text', diskVersion: 'v-their text', fromSave: true }, error: null });
    expect(await actions.resolveConflict('keep')).toBe(true);
    expect(docs.writeDocument).toHaveBeenLastCalledWith('chapter', '/b', '01-one.md', 'my new text', 'v-their text');
    expect(store.get()).toMatchObject({ unsaved: false, conflict: null, chapterText: 'my new text', chapterVersion: 'v-my new text' });
  });

  it('reload from disk drops the edits and shows the file', async () => {
    const { store, actions, editor } = await open();
    editor.set('my new text');
    actions.markUnsaved();
    docs.writeDocument.mockRejectedValueOnce(refused('their text'));
    await actions.saveOpenDocument();
    const loads = store.get().loads;
    await actions.resolveConflict('reload');
    expect(store.get()).toMatchObject({ unsaved: false, conflict: null, chapterText: 'their text', chapterVersion: 'v-their text', loads: loads + 1 });
  });

  it.each([
    ['no change on disk: nothing happens', 'v-mine on disk', false, { conflict: null, notice: null, chapterText: 'mine on disk' }],
    ['a change without edits reloads quietly with a notice', 'v-theirs', false, { conflict: null, chapterText: 'theirs', notice: '"One" changed on disk and was reloaded.' }],
    ['a change under unsaved edits asks', 'v-theirs', true, { conflict: { disk: 'theirs', fromSave: false }, chapterText: 'mine on disk', unsaved: true }],
    ['a file gone from disk asks', null, false, { conflict: { disk: null } }],
  ])('%s', async (_name, onDisk, edited, expected) => {
    const { store, actions } = await open();
    if (edited) actions.markUnsaved();
    versions.diskVersion.mockResolvedValue(onDisk);
    docs.readDocument.mockResolvedValue(disk('theirs'));
    await actions.checkDisk();
    expect(store.get()).toMatchObject(expected);
  });

  it('a restore is a save of the old text, marked as a restore (no writing of the day), asked first over unsaved edits', async () => {
    const confirm = vi.fn(() => false);
    const { store, actions } = await open({ confirm });
    actions.markUnsaved();
    expect(await actions.restoreVersion('old text')).toBe(false);
    expect(docs.restoreDocumentVersion).not.toHaveBeenCalled();
    confirm.mockReturnValue(true);
    const saves = store.get().saves;
    expect(await actions.restoreVersion('old text')).toBe(true);
    expect(docs.restoreDocumentVersion).toHaveBeenLastCalledWith('chapter', '/b', '01-one.md', 'old text', 'v-mine on disk');
    expect(docs.writeDocument).not.toHaveBeenCalled();
    expect(store.get()).toMatchObject({ chapterText: 'old text', unsaved: false, saves: saves + 1 });
  });
});
