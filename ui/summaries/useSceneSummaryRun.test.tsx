import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SceneSummaryRunOverlay } from './SceneSummaryRunOverlay';
import { deferred, stubBackend } from '../api/testBackend';
import { useSceneSummaryRun, type SceneSummaryRunInputs } from './useSceneSummaryRun';

let startRun: () => void = () => undefined;

function Harness(inputs: SceneSummaryRunInputs) {
  const run = useSceneSummaryRun(inputs);
  startRun = run.runSceneSummaries;
  return (
    <>
      <span data-testid="running">{String(run.progress !== null)}</span>
      <SceneSummaryRunOverlay run={run} />
    </>
  );
}

function inputs(overrides: Partial<SceneSummaryRunInputs> = {}): SceneSummaryRunInputs {
  return {
    rootPath: '/books/tide',
    chapterFile: '01-arrival.md',
    hasUnsavedEdits: false,
    saveOpenDocument: vi.fn(async () => true),
    setError: vi.fn(),
    openChapterSummary: vi.fn(),
    showSceneList: vi.fn(),
    ...overrides,
  };
}

describe('useSceneSummaryRun', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('shows progress, hides it behind the overwrite question, and ends by showing the list', async () => {
    const generation = deferred();
    const calls = stubBackend({
      'POST /api/ai/split-chapter-scenes': {
        hr_count: 1,
        scenes: [
          { index: 1, title: 'A', text: 'a' },
          { index: 2, title: 'B', text: 'b' },
        ],
      },
      'GET /api/documents/scene-summaries': [{ index: 1, title: 'Dawn' }],
      'POST /api/ai/generate-scene-summary': () => generation.promise,
      'POST /api/documents/scene-summary': {},
    });
    const given = inputs();
    render(<Harness {...given} />);
    act(() => startRun());
    expect(screen.getByRole('status').textContent).toBe('Parsing chapter...');

    const dialog = await screen.findByRole('dialog', { name: 'Overwrite Scene 1?' });
    expect(dialog.textContent).toContain('A summary already exists for this scene (2 scenes total):"Dawn"');
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByRole('button', { name: 'No (Skip)' }).title).toBe('Skip this scene; keep the existing summary');

    // A second start while running does nothing.
    act(() => startRun());
    fireEvent.click(screen.getByRole('button', { name: 'No (Skip)' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Generating Scene 2 of 2...'));
    await act(async () => generation.resolve({ title: 'Gale', content: 'c' }));

    await waitFor(() => expect(given.showSceneList).toHaveBeenCalledWith('01-arrival.md'));
    expect(screen.getByTestId('running').textContent).toBe('false');
    expect(calls.filter((c) => c.path === '/api/ai/split-chapter-scenes')).toHaveLength(1);
  });

  it('leaves the navigator alone when another project was opened meanwhile', async () => {
    const split = deferred();
    stubBackend({ 'POST /api/ai/split-chapter-scenes': () => split.promise, 'GET /api/documents/scene-summaries': [] });
    const given = inputs();
    const { rerender } = render(<Harness {...given} />);
    act(() => startRun());
    rerender(<Harness {...given} rootPath="/books/other" />);
    await act(async () => split.resolve({ hr_count: 1, scenes: [] }));
    await waitFor(() => expect(screen.getByTestId('running').textContent).toBe('false'));
    expect(given.showSceneList).not.toHaveBeenCalled();
  });
});
