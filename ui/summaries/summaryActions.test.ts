// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createSummaryActions, type SummaryHost, type SummaryHostState } from './summaryActions';
import { freshSummaryScope, withoutChapter, isSummaryAncestor } from './summaryScope';
import { deferred, status, stubBackend, unreachable } from '../api/testBackend';

const FILE = '02-storm.md';

function host(partial: Partial<SummaryHostState> = {}) {
  let state: SummaryHostState = {
    project: { root_path: '/books/tide' },
    generation: 1,
    view: 'editor',
    error: 'old error',
    scope: { ...freshSummaryScope(), expandedChapters: new Set() },
    ...partial,
  };
  const h: SummaryHost & { state: () => SummaryHostState } = {
    get: () => state,
    update: (change) => (state = { ...state, ...change(state) }),
    state: () => state,
  };
  return h;
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('scene-summary list', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['a list', [{ index: 1, title: 'Dawn' }], [{ index: 1, title: 'Dawn' }]],
    ['a failed answer', status(500), []],
    ['a reply that is not a list', { detail: 'odd' }, []],
    ['a request that cannot be sent', unreachable, undefined],
  ])('loading %s', async (_name, reply, cached) => {
    stubBackend({ 'GET /api/documents/scene-summaries': reply });
    const h = host();
    await createSummaryActions(h).loadSceneSummaryList(FILE);
    expect(h.state().scope.sceneLists[FILE]).toEqual(cached);
  });

  it('toggling expands and loads once, then collapses without loading', async () => {
    const calls = stubBackend({ 'GET /api/documents/scene-summaries': [] });
    const h = host();
    const actions = createSummaryActions(h);
    actions.toggleSceneList(FILE);
    await flush();
    expect(h.state().scope.expandedSceneLists.has(FILE)).toBe(true);
    actions.toggleSceneList(FILE);
    actions.toggleSceneList(FILE);
    await flush();
    expect(h.state().scope.expandedSceneLists.has(FILE)).toBe(true);
    expect(calls).toHaveLength(1);
    expect(calls[0].query).toEqual({ folder_path: '/books/tide', chapter_filename: FILE });
  });

  it('drops a list that arrives after another project was opened', async () => {
    const held = deferred();
    stubBackend({ 'GET /api/documents/scene-summaries': () => held.promise });
    const h = host();
    const loading = createSummaryActions(h).loadSceneSummaryList(FILE);
    h.update(() => ({ generation: 2, scope: { ...freshSummaryScope(), expandedChapters: new Set() } }));
    held.resolve([{ index: 1, title: 'Dawn' }]);
    await loading;
    expect(h.state().scope.sceneLists).toEqual({});
  });

  it('showing the list after a run expands the chapter and its list and reloads it', async () => {
    stubBackend({ 'GET /api/documents/scene-summaries': [{ index: 3, title: 'Wreck' }] });
    const h = host();
    h.update((s) => ({ scope: { ...s.scope, sceneLists: { [FILE]: [] } } }));
    createSummaryActions(h).showSceneList(FILE);
    await flush();
    const { scope } = h.state();
    expect([scope.expandedChapters.has(FILE), scope.expandedSceneLists.has(FILE)]).toEqual([true, true]);
    expect(scope.sceneLists[FILE]).toEqual([{ index: 3, title: 'Wreck' }]);
  });
});

describe('opening and deleting summaries', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('opens the two views', () => {
    const h = host();
    const actions = createSummaryActions(h);
    actions.openChapterSummary(FILE);
    expect([h.state().view, h.state().scope.summaryChapter]).toEqual(['chapter_summary', FILE]);
    actions.openSceneSummary(FILE, 2);
    expect([h.state().view, h.state().scope.summaryScene]).toEqual(['scene_summary', { chapter: FILE, index: 2 }]);
  });

  it.each([
    ['the scene on screen', 2, 'editor'],
    ['another scene', 3, 'scene_summary'],
  ])('deleting %s from the navigator', async (_name, index, view) => {
    const calls = stubBackend({
      'DELETE /api/documents/scene-summary': status(404, { detail: 'gone' }),
      'GET /api/documents/scene-summaries': [{ index: 1, title: 'Dawn' }],
    });
    const confirm = vi.fn(() => true);
    const h = host();
    const actions = createSummaryActions(h, confirm);
    actions.openSceneSummary(FILE, 2);
    await actions.deleteSceneSummary(FILE, index);
    expect(confirm).toHaveBeenCalledWith(
      `Delete the summary for scene ${index}? The chapter text is untouched. This cannot be undone.`,
    );
    expect(calls[0].query).toEqual({ folder_path: '/books/tide', chapter_filename: FILE, index: String(index) });
    expect(h.state()).toMatchObject({ view, error: null });
    expect(h.state().scope.sceneLists[FILE]).toEqual([{ index: 1, title: 'Dawn' }]);
  });

  it('deleting the shown chapter summary returns to the editor', async () => {
    stubBackend({ 'DELETE /api/documents/chapter-summary': {} });
    const confirm = vi.fn(() => true);
    const h = host();
    const actions = createSummaryActions(h, confirm);
    actions.openChapterSummary(FILE);
    await actions.deleteChapterSummary({ filename: FILE, title: 'The Storm' });
    expect(confirm).toHaveBeenCalledWith(
      'Delete the chapter summary for "The Storm"? The chapter itself is untouched. This cannot be undone.',
    );
    expect(h.state()).toMatchObject({ view: 'editor', error: null });
  });

  it.each([
    ['chapter', status(500, 'x'), 'Delete failed.'],
    ['chapter', unreachable, 'Could not delete summary.'],
    ['scene', unreachable, 'Could not delete scene summary.'],
  ])('a failed %s summary delete shows its text and stays', async (kind, reply, message) => {
    stubBackend({ [`DELETE /api/documents/${kind}-summary`]: reply });
    const h = host({ view: 'chapter_summary' });
    const actions = createSummaryActions(h, () => true);
    if (kind === 'chapter') await actions.deleteChapterSummary({ filename: FILE, title: 'T' });
    else await actions.deleteSceneSummary(FILE, 1);
    expect(h.state()).toMatchObject({ view: 'chapter_summary', error: message });
  });

  it('a declined question sends nothing', async () => {
    const calls = stubBackend({});
    const actions = createSummaryActions(host(), () => false);
    await actions.deleteChapterSummary({ filename: FILE, title: 'T' });
    await actions.deleteSceneSummary(FILE, 1);
    expect(calls).toEqual([]);
  });
});

describe('summary scope', () => {
  it('forgets a deleted chapter and only that chapter', () => {
    const scope = {
      summaryChapter: FILE,
      summaryScene: { chapter: 'other.md', index: 1 },
      sceneLists: { [FILE]: [], 'other.md': [] },
      expandedSceneLists: new Set([FILE, 'other.md']),
    };
    const left = withoutChapter(scope, FILE);
    expect(left.summaryChapter).toBeNull();
    expect(left.summaryScene).toEqual({ chapter: 'other.md', index: 1 });
    expect(Object.keys(left.sceneLists)).toEqual(['other.md']);
    expect([...left.expandedSceneLists]).toEqual(['other.md']);
  });

  it.each([
    ['chapter_summary', true],
    ['scene_summary', false],
    ['editor', false],
  ])('a chapter is the summary ancestor in view %s: %s', (view, expected) => {
    const scope = { ...freshSummaryScope(), summaryChapter: FILE, summaryScene: { chapter: 'x.md', index: 1 } };
    expect(isSummaryAncestor(scope, view, FILE)).toBe(expected);
  });
});
