// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createWorkspaceActions } from './workspaceActions';
import { createWorkspaceStore, freshProjectScope, initialWorkspaceState } from './workspaceState';
import { createSummaryActions } from '../summaries';
import { stubBackend } from '../api/testBackend';

const project = { root_path: '/books/tide', title: 'Tide' };
const chapters = [
  { filename: '01-arrival.md', title: 'Arrival', path: '' },
  { filename: '02-storm.md', title: 'Storm', path: '' },
];

function workspace(view: 'scene_summary' | 'chapter_summary', shownChapter: string) {
  const store = createWorkspaceStore({ ...initialWorkspaceState, project, generation: 1, chapters, scope: freshProjectScope() });
  const summaries = createSummaryActions(store, () => true);
  if (view === 'scene_summary') summaries.openSceneSummary(shownChapter, 1);
  else summaries.openChapterSummary(shownChapter);
  store.update((s) => ({
    scope: {
      ...s.scope,
      sceneLists: { '01-arrival.md': [{ index: 1, title: 'Dawn' }], '02-storm.md': [] },
      expandedSceneLists: new Set(['01-arrival.md', '02-storm.md']),
    },
  }));
  return { store, actions: createWorkspaceActions(store, { confirm: () => true, prompt: () => null }) };
}

describe('deleting a chapter with summaries on show', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['its scene summary is shown', 'scene_summary', '01-arrival.md', 'editor'],
    ['its chapter summary is shown', 'chapter_summary', '01-arrival.md', 'editor'],
    ['another chapter summary is shown', 'chapter_summary', '02-storm.md', 'chapter_summary'],
  ] as const)('when %s', async (_name, view, shown, after) => {
    stubBackend({ 'DELETE /api/documents/chapter': {} });
    const { store, actions } = workspace(view, shown);
    await actions.deleteChapter(chapters[0]);
    const { scope } = store.get();
    expect(store.get().view).toBe(after);
    expect(Object.keys(scope.sceneLists)).toEqual(['02-storm.md']);
    expect([...scope.expandedSceneLists]).toEqual(['02-storm.md']);
  });
});
