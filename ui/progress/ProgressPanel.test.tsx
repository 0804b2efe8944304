import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ProgressPanel } from './ProgressPanel';
import { requestsTo, status, stubBackend, unreachable } from '../api/testBackend';

const summary = {
  percent: 42.4,
  is_serial: false,
  manuscript: { actual_words: 12345, target_words: 90000, chapter_count: 3, weight: 75 },
  outline: { weight: 5, present: true, has_frontmatter: true },
  profiles: {
    weight: 15,
    subsegments: [{ name: 'Characters', expected: 2, actual: 1, matched_names: ['Kael'], unmatched_names: ['Vire'] }],
  },
  notes: { weight: 5, present: true, file_count: 1 },
};

const week = ['2025-02-23', '2025-02-24', '2025-02-25', '2025-02-26', '2025-02-27', '2025-02-28', '2025-03-01'];

function daily(words: number, tasks: number) {
  return {
    skill_level: 'novice',
    today_words: words,
    word_target: 1250,
    today_tasks: [
      { file_relpath: 'manuscript/part-1/01-arrival.md', reason: 'save' },
      { file_relpath: 'notes/outline.md', reason: 'advisor_default' },
    ].slice(0, tasks),
    task_target: 2,
    today_local_date: '2025-03-01',
    sparkline_7day: week.map((local_date, i) => ({ local_date, words: i === 2 ? 1300 : i === 4 ? 40 : 0, tasks: i === 2 ? 2 : 0, hit: i === 2 })),
  };
}

function show(isOpen = true, onToggle = vi.fn()) {
  const view = render(<ProgressPanel projectPath="/books/tide" isOpen={isOpen} onToggle={onToggle} />);
  return { ...view, onToggle };
}

describe('ProgressPanel', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('folded: the percentage, the bar and the words; a click asks to open', async () => {
    const sent = stubBackend({ 'GET /api/progress/summary': summary, 'GET /api/progress/daily': daily(0, 0) });
    const { onToggle } = show(false);
    expect(await screen.findByText('12,345 / 90,000 words')).toBeTruthy();
    expect(screen.getByTestId('progress-percent').textContent).toBe('42%');
    expect((screen.getByTestId('progress-bar').firstChild as HTMLElement).style.width).toBe('42.4%');
    expect(requestsTo(sent, 'GET /api/progress/daily')[0].query).toEqual({ project_path: '/books/tide' });
    fireEvent.click(screen.getByTitle('Click to expand the project completion breakdown'));
    expect(onToggle).toHaveBeenCalledTimes(1);
    expect(screen.queryByText('Writing Progress')).toBeNull();
  });

  it('open: the breakdown, today with its tasks, and seven days', async () => {
    stubBackend({ 'GET /api/progress/summary': summary, 'GET /api/progress/daily': daily(1300, 2) });
    show();
    expect(await screen.findByText('75% weight - 3 chapters')).toBeTruthy();
    expect(screen.getByText('12,345 / 90,000')).toBeTruthy();
    expect(screen.getByText('tracked')).toBeTruthy();
    expect(screen.getByText('Characters: 1 matched / 2 expected')).toBeTruthy();
    expect(screen.getByText('unresolved: Vire')).toBeTruthy();
    expect(screen.getByText('5% weight - 1 file in notes/ (outline excluded)')).toBeTruthy();
    expect(screen.getByText('Today (novice)')).toBeTruthy();
    expect(screen.getByText('Goal hit')).toBeTruthy();
    expect(screen.getByText('1,300 / 1,250 words')).toBeTruthy();
    expect(screen.getByText('part-1/01-arrival.md (save)')).toBeTruthy();
    expect(screen.getByText('notes/outline.md (advisor (default))')).toBeTruthy();
    const cells = [...screen.getByTestId('progress-week').children] as HTMLElement[];
    expect(cells).toHaveLength(7);
    expect(cells[2].className).toContain('bg-ok');
    expect(cells[4].className).toContain('bg-indigo-500/45');
    expect(cells[6].className).toContain('border-brand');
    expect(cells[2].title).toBe('2025-02-25: 1,300 / 1,250 words, 2 / 2 tasks (hit)');
  });

  it('words at the target with a task short: no "Goal hit"', async () => {
    stubBackend({ 'GET /api/progress/summary': summary, 'GET /api/progress/daily': daily(1250, 1) });
    show();
    expect(await screen.findByText('1,250 / 1,250 words')).toBeTruthy();
    expect(screen.queryByText('Goal hit')).toBeNull();
  });

  it('a failing summary leaves the breakdown loading while today shows; no error for a reply that is not OK', async () => {
    stubBackend({ 'GET /api/progress/summary': status(500, { detail: 'boom' }), 'GET /api/progress/daily': daily(10, 0) });
    show();
    expect(await screen.findByText('Today (novice)')).toBeTruthy();
    expect(screen.getByText('Loading...')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a request that cannot be sent shows its text; the next complete load clears it', async () => {
    let down = true;
    stubBackend({
      'GET /api/progress/summary': () => (down ? unreachable : summary),
      'GET /api/progress/daily': daily(0, 0),
    });
    const { rerender } = show(false);
    rerender(<ProgressPanel projectPath="/books/tide" isOpen={true} onToggle={vi.fn()} />);
    expect((await screen.findByRole('alert')).textContent).toBe('Failed to load progress. The Tessaly backend did not answer.');
    down = false;
    rerender(<ProgressPanel projectPath="/books/tide" isOpen={false} onToggle={vi.fn()} />);
    rerender(<ProgressPanel projectPath="/books/tide" isOpen={true} onToggle={vi.fn()} />);
    expect(await screen.findByText('tracked')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('loads again each time it opens and for another project, never on closing', async () => {
    const sent = stubBackend({ 'GET /api/progress/summary': summary, 'GET /api/progress/daily': daily(0, 0) });
    const { rerender } = show(false);
    await screen.findByText('12,345 / 90,000 words');
    const count = () => requestsTo(sent, 'GET /api/progress/summary').length;
    expect(count()).toBe(1);
    await act(async () => rerender(<ProgressPanel projectPath="/books/tide" isOpen={true} onToggle={vi.fn()} />));
    expect(count()).toBe(2);
    await act(async () => rerender(<ProgressPanel projectPath="/books/tide" isOpen={false} onToggle={vi.fn()} />));
    expect(count()).toBe(2);
    await act(async () => rerender(<ProgressPanel projectPath="/books/other" isOpen={false} onToggle={vi.fn()} />));
    expect(count()).toBe(3);
    expect(requestsTo(sent, 'GET /api/progress/summary')[2].query.project_path).toBe('/books/other');
  });

  it('a serial project: "serial", a hatched bar and the note in place of the breakdown', async () => {
    stubBackend({ 'GET /api/progress/summary': { ...summary, is_serial: true }, 'GET /api/progress/daily': daily(0, 0) });
    show();
    expect(await screen.findByText('Serial fiction')).toBeTruthy();
    expect(screen.getByTestId('progress-percent').textContent).toBe('serial');
    expect(screen.getByTitle('Writing Progress for serial fiction is being designed')).toBeTruthy();
    expect(screen.queryByText('12,345 / 90,000 words')).toBeNull();
    expect(screen.getByText('Daily tracking (below) still works for serial projects.')).toBeTruthy();
  });
});
