import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SummaryTreeChildren } from './SummaryTreeChildren';
import { freshSummaryScope, type SummaryScope } from './summaryScope';

const chapter = { filename: '01-arrival.md', title: 'Arrival' };

function show(scope: Partial<SummaryScope>, view = 'editor') {
  const actions = {
    openChapterSummary: vi.fn(),
    openSceneSummary: vi.fn(),
    toggleSceneList: vi.fn(),
    deleteChapterSummary: vi.fn(async () => undefined),
    deleteSceneSummary: vi.fn(async () => undefined),
  };
  render(<SummaryTreeChildren chapter={chapter} view={view} scope={{ ...freshSummaryScope(), ...scope }} actions={actions} />);
  return actions;
}

const open = new Set([chapter.filename]);

describe('SummaryTreeChildren', () => {
  afterEach(cleanup);

  it.each([
    ['a collapsed list shows no count before it was loaded', {}, 'Scene Summaries', null],
    ['an expanded list not yet loaded', { expandedSceneLists: open }, 'Scene Summaries', 'Loading...'],
    [
      'an empty list',
      { expandedSceneLists: open, sceneLists: { [chapter.filename]: [] } },
      'Scene Summaries',
      "No scene summaries yet. Use the toolbar's Generate Scene Summaries button.",
    ],
    [
      'a collapsed loaded list shows its count',
      { sceneLists: { [chapter.filename]: [{ index: 1, title: 'Dawn' }] } },
      'Scene Summaries(1)',
      null,
    ],
  ])('%s', (_name, scope, listLabel, note) => {
    show(scope);
    expect(screen.getByTitle('Per-scene AI summaries (click to expand)').textContent?.replace(/^[>v]/, '')).toBe(listLabel);
    if (note) expect(screen.getByText(note)).toBeTruthy();
    expect(screen.queryByTitle(/^Scene \d+:/)).toBeNull();
  });

  it('lists the scenes, marks the one on screen and wires each action', () => {
    const actions = show(
      {
        expandedSceneLists: open,
        sceneLists: { [chapter.filename]: [{ index: 1, title: 'Dawn' }, { index: 4, title: 'Storm' }] },
        summaryScene: { chapter: chapter.filename, index: 4 },
      },
      'scene_summary',
    );
    const storm = screen.getByTitle('Scene 4: Storm');
    expect(storm.textContent).toBe('Scene 4 — Storm');
    expect(storm.getAttribute('aria-current')).toBe('page');
    expect(screen.getByTitle('Scene 1: Dawn').getAttribute('aria-current')).toBeNull();

    fireEvent.click(screen.getByTitle('Scene 1: Dawn'));
    fireEvent.click(screen.getByRole('button', { name: 'Delete scene 4 summary' }));
    fireEvent.click(screen.getByText('Chapter Summary'));
    fireEvent.click(screen.getByRole('button', { name: 'Delete chapter summary' }));
    fireEvent.click(screen.getByTitle('Per-scene AI summaries (click to expand)'));
    expect(actions.openSceneSummary).toHaveBeenCalledWith(chapter.filename, 1);
    expect(actions.deleteSceneSummary).toHaveBeenCalledWith(chapter.filename, 4);
    expect(actions.openChapterSummary).toHaveBeenCalledWith(chapter.filename);
    expect(actions.deleteChapterSummary).toHaveBeenCalledWith(chapter);
    expect(actions.toggleSceneList).toHaveBeenCalledWith(chapter.filename);
  });
});
