import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { status, stubBackend, unreachable } from '../api/testBackend';
import { RECENT_PATIENCE_MS } from './useProjectHome';
import { ProjectHome } from './ProjectHome';

const emptyHome = {
  'GET /api/projects/recent': [],
  'GET /api/settings': { vault_root: '/home/a/Documents/Tessaly' },
};

async function startNovel(title: string) {
  fireEvent.click(await screen.findByTitle('Long-form fiction with subplots and worldbuilding.'));
  fireEvent.change(screen.getByPlaceholderText('e.g. The Ember Chronicles'), { target: { value: title } });
}

beforeEach(() => window.sessionStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('ProjectHome', () => {
  it('creates the series first, then the book inside it, and hands over the record', async () => {
    const record = { root_path: '/s/book', title: 'Ashfall' };
    const sent = stubBackend({
      ...emptyHome,
      'POST /api/series/create': { root_path: '/s' },
      'POST /api/projects/create-in-series': record,
    });
    const onOpen = vi.fn();
    render(<ProjectHome onProjectOpen={onOpen} />);
    await startNovel('  Ashfall ');
    expect(await screen.findByText('/home/a/Documents/Tessaly')).toBeTruthy();
    fireEvent.click(screen.getByLabelText(/Make this a series/));
    // Enter in the title does not create while the series box is ticked.
    fireEvent.keyDown(screen.getByPlaceholderText('e.g. The Ember Chronicles'), { key: 'Enter' });
    fireEvent.change(screen.getByPlaceholderText('e.g. The Ember Throne Saga'), { target: { value: ' Saga ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(onOpen).toHaveBeenCalledWith(record));
    const writes = sent
      .filter((request) => request.method === 'POST')
      .map(({ method, path, body }) => ({ route: `${method} ${path}`, body }));
    expect(writes).toEqual([
      { route: 'POST /api/series/create', body: { folder_path: '', name: 'Saga', genre: '', tone: '', content_mode: 'general' } },
      {
        route: 'POST /api/projects/create-in-series',
        body: { series_path: '/s', title: 'Ashfall', description: '', story_type: 'novel' },
      },
    ]);
  });

  it('shows the failure of the second step with the backend hint', async () => {
    stubBackend({
      ...emptyHome,
      'POST /api/series/create': { root_path: '/s' },
      'POST /api/projects/create-in-series': status(500, {}),
    });
    render(<ProjectHome onProjectOpen={vi.fn()} />);
    await startNovel('Ashfall');
    fireEvent.click(screen.getByLabelText(/Make this a series/));
    fireEvent.change(screen.getByPlaceholderText('e.g. The Ember Throne Saga'), { target: { value: 'Saga' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    expect(await screen.findByText('Error: Failed to create book in series.')).toBeTruthy();
    expect(screen.getByText('Make sure the Tessaly backend is running on port 8000.')).toBeTruthy();
  });

  it('says so when the chosen folder is neither a project nor a series', async () => {
    stubBackend({ ...emptyHome, 'GET /api/projects/inspect-folder': { kind: 'other', path: '/x' } });
    vi.spyOn(window, 'prompt').mockReturnValue('/x');
    render(<ProjectHome onProjectOpen={vi.fn()} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Open Project' }));
    expect(await screen.findByText("Error: This folder doesn't look like a Tessaly project or series.")).toBeTruthy();
  });

  it('lists recent entries with their date; a missing folder is disabled', async () => {
    const when = new Date(2025, 6, 14, 13, 5).toISOString();
    stubBackend({
      ...emptyHome,
      'GET /api/projects/recent': [
        { project_id: '1', title: 'Here', root_path: '/h', story_type: 'tv_pilot', series_name: 'Saga', last_opened: when, exists: true },
        { project_id: '2', title: 'Gone', root_path: '/g', story_type: 'odd', series_name: '', last_opened: 'never', exists: false },
      ],
    });
    render(<ProjectHome onProjectOpen={vi.fn()} />);
    const here = await screen.findByTitle('Open Here');
    expect(here.textContent).toContain('TV Pilot . Series: Saga . 07/14/2025 01:05 pm');
    const gone = screen.getByTitle<HTMLButtonElement>('Folder not found on disk');
    expect(gone.disabled).toBe(true);
    expect(gone.textContent).toBe('Gone(not found)Project');
  });
});

describe('ProjectHome while the backend starts', () => {
  afterEach(() => vi.useRealTimers());

  it('shows a loading state and asks again until the backend answers', async () => {
    let calls = 0;
    stubBackend({
      ...emptyHome,
      'GET /api/projects/recent': () =>
        ++calls < 3 ? unreachable : [{ project_id: 'p', title: 'Ashfall', root_path: '/b', story_type: 'novel', series_name: '', last_opened: '', exists: true }],
    });
    render(<ProjectHome onProjectOpen={vi.fn()} />);
    expect(screen.getByText('Loading recent projects...')).toBeTruthy();
    expect(await screen.findByText('Ashfall', {}, { timeout: 3000 })).toBeTruthy();
    expect(screen.queryByText('No recent projects yet.')).toBeNull();
    expect(screen.queryByText(/Error:/)).toBeNull();
  });

  it('says the backend cannot be reached only after a while, and recovers when it answers', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let up = false;
    stubBackend({ ...emptyHome, 'GET /api/projects/recent': () => (up ? [] : unreachable) });
    render(<ProjectHome onProjectOpen={vi.fn()} />);
    await vi.advanceTimersByTimeAsync(RECENT_PATIENCE_MS - 1000);
    expect(screen.queryByText(/Could not reach the Tessaly backend/)).toBeNull();
    await vi.advanceTimersByTimeAsync(3000);
    await vi.waitFor(() => expect(screen.getByText(/Could not reach the Tessaly backend/)).toBeTruthy());
    up = true;
    await vi.advanceTimersByTimeAsync(2500);
    await vi.waitFor(() => expect(screen.queryByText(/Could not reach the Tessaly backend/)).toBeNull());
    expect(screen.getByText('No recent projects yet.')).toBeTruthy();
  });
});
