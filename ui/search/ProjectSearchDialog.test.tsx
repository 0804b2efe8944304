import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, status, stubBackend, unreachable, type SentRequest } from '../api/testBackend';
import { ProjectSearchDialog } from './ProjectSearchDialog';
import type { SearchResult } from './searchApi';

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const line = (text: string, col: number) => ({ line: 3, col, match_length: 3, context_before: 'before', context_match: text, context_after: 'after' });
const found: SearchResult = {
  matches: [
    { file_relpath: 'manuscript/01-a.md', count: 2, hits: [line('The fox ran', 4), line('a fox', 2)] },
    { file_relpath: 'notes/outline.md', count: 1, hits: [line('fox den', 0)] },
  ],
  total_hits: 3,
};

function open(overrides: Partial<Parameters<typeof ProjectSearchDialog>[0]> = {}) {
  const props = {
    projectPath: '/books/b',
    unsavedFiles: [] as string[],
    onSaveRequest: vi.fn(async () => true),
    onFileModifiedByReplace: vi.fn(),
    onClose: vi.fn(),
    ...overrides,
  };
  render(<ProjectSearchDialog {...props} />);
  return props;
}

async function searchFor(text: string) {
  fireEvent.change(screen.getByPlaceholderText('Find (min 2 characters)…'), { target: { value: text } });
  await screen.findByText('3 matches in 2 files · 3 selected');
}

describe('ProjectSearchDialog', () => {
  it('one character asks for more; two characters typed quickly send one search', async () => {
    const sent = stubBackend({ 'POST /api/search/find': found });
    open();
    expect(document.activeElement).toBe(screen.getByPlaceholderText('Find (min 2 characters)…'));
    const field = screen.getByPlaceholderText('Find (min 2 characters)…');
    fireEvent.change(field, { target: { value: 'f' } });
    expect(screen.getByText('Type at least 2 characters to search.')).toBeTruthy();
    fireEvent.change(field, { target: { value: 'fo' } });
    fireEvent.change(field, { target: { value: 'fox' } });
    expect(screen.getByText('Ready to search…')).toBeTruthy();
    await screen.findByText('3 matches in 2 files · 3 selected');
    expect(requestsTo(sent, 'POST /api/search/find').map((r) => r.body)).toEqual([
      { project_path: '/books/b', query: 'fox', case_sensitive: false, whole_word: false },
    ]);
    fireEvent.click(screen.getByTitle('Whole word'));
    await waitFor(() => expect(requestsTo(sent, 'POST /api/search/find')).toHaveLength(2));
    expect(requestsTo(sent, 'POST /api/search/find')[1].body.whole_word).toBe(true);
  });

  it('replace all sends the chosen hits, reports the result, re-searches and undoes', async () => {
    const sent = stubBackend({
      'POST /api/search/find': found,
      'POST /api/search/replace': { snapshot_dir: '/books/b/.tessaly/snapshots/s1', files_modified: 2, replacements_made: 2 },
      'POST /api/search/restore': { restored: true },
    });
    const props = open();
    fireEvent.change(screen.getByPlaceholderText('Replace with…'), { target: { value: 'wolf' } });
    await searchFor('fox');
    fireEvent.click(screen.getByLabelText('Choose line 3, col 2'));
    expect(screen.getByText('3 matches in 2 files · 2 selected')).toBeTruthy();
    expect((screen.getAllByTitle('Replace this match only')[1] as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Replace All (2)' }));
    await screen.findByText('Replaced 2 occurrences in 2 files.');
    expect(requestsTo(sent, 'POST /api/search/replace')[0].body).toEqual({
      project_path: '/books/b',
      query: 'fox',
      replacement: 'wolf',
      case_sensitive: false,
      whole_word: false,
      selections: [
        { file_relpath: 'manuscript/01-a.md', hit_indices: [0] },
        { file_relpath: 'notes/outline.md', hit_indices: [0] },
      ],
    });
    expect(props.onFileModifiedByReplace).toHaveBeenCalledWith(['manuscript/01-a.md', 'notes/outline.md']);
    await waitFor(() => expect(requestsTo(sent, 'POST /api/search/find')).toHaveLength(2));
    await screen.findByText('3 matches in 2 files · 3 selected');
    expect(screen.getByText('Replaced 2 occurrences in 2 files.')).toBeTruthy();

    fireEvent.click(screen.getByTitle('Restore all touched files from the pre-replace snapshot'));
    await waitFor(() => expect(screen.queryByText('Replaced 2 occurrences in 2 files.')).toBeNull());
    expect(requestsTo(sent, 'POST /api/search/restore')[0].body.snapshot_dir).toBe('/books/b/.tessaly/snapshots/s1');
    expect(props.onFileModifiedByReplace).toHaveBeenLastCalledWith(['manuscript/01-a.md', 'notes/outline.md']);
  });

  it('a file with unsaved edits asks first: Cancel writes nothing, a failed save aborts, a save replaces', async () => {
    let saves = 0;
    const sent = stubBackend({
      'POST /api/search/find': found,
      'POST /api/search/replace': { snapshot_dir: 's', files_modified: 1, replacements_made: 2 },
    });
    // The chapter's draft is kept while another view is shown: it counts as much as a shown one.
    const props = open({ unsavedFiles: ['manuscript/01-a.md'], onSaveRequest: vi.fn(async () => ++saves > 1) });
    await searchFor('fox');
    const replaceInFile = () => fireEvent.click(screen.getAllByRole('button', { name: 'Replace in file' })[0]);

    replaceInFile();
    expect(screen.getByRole('alertdialog', { name: 'Unsaved changes' }).textContent).toContain('manuscript/01-a.md has edits that are not saved yet');
    expect(screen.queryByRole('button', { name: /Replace All/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();

    replaceInFile();
    fireEvent.click(screen.getByRole('button', { name: 'Save & Continue' }));
    await screen.findByText('Save failed. Replace aborted.');
    expect(requestsTo(sent, 'POST /api/search/replace')).toHaveLength(0);

    replaceInFile();
    fireEvent.click(screen.getByRole('button', { name: 'Save & Continue' }));
    await screen.findByText('Replaced 2 occurrences in 1 file.');
    expect(props.onSaveRequest).toHaveBeenCalledTimes(2);
    expect(requestsTo(sent, 'POST /api/search/replace')[0].body.selections).toEqual([{ file_relpath: 'manuscript/01-a.md', hit_indices: [0, 1] }]);
  });

  it('a replace in another file does not ask, and a stale-hit refusal shows its detail', async () => {
    const stale = 'The files changed since this search, so the matches are out of date. Search again, then replace.';
    const sent = stubBackend({ 'POST /api/search/find': found, 'POST /api/search/replace': status(409, { detail: stale }) });
    const props = open({ unsavedFiles: ['manuscript/01-a.md'] });
    await searchFor('fox');
    fireEvent.click(screen.getAllByRole('button', { name: 'Replace in file' })[1]);
    await screen.findByText(stale);
    expect(props.onSaveRequest).not.toHaveBeenCalled();
    expect(props.onFileModifiedByReplace).not.toHaveBeenCalled();
    expect(requestsTo(sent, 'POST /api/search/replace')).toHaveLength(1);
    expect(screen.getByText('3 matches in 2 files · 3 selected')).toBeTruthy();
  });

  it('a replace that failed part-way names the files it left, reloads and undoes only the changed ones', async () => {
    const reason = 'Could not save /books/b/notes/outline.md: permission denied. Check who owns the folder and its permissions.';
    const sent = stubBackend({
      'POST /api/search/find': found,
      'POST /api/search/replace': {
        snapshot_dir: 's2',
        files_modified: 1,
        replacements_made: 2,
        files: ['manuscript/01-a.md'],
        failed: [{ file_relpath: 'notes/outline.md', reason }],
      },
      'POST /api/search/restore': { restored: true },
    });
    const props = open();
    await searchFor('fox');
    fireEvent.click(screen.getByRole('button', { name: 'Replace All (3)' }));
    await screen.findByText('Replaced 2 occurrences in 1 file.');
    const alert = screen.getByRole('alert', { name: 'Replace stopped part-way' });
    expect(alert.textContent).toContain(`notes/outline.md was not changed: ${reason}`);
    expect(alert.textContent).toContain('Changed: manuscript/01-a.md. Undo puts it back.');
    expect(props.onFileModifiedByReplace).toHaveBeenCalledWith(['manuscript/01-a.md']);

    fireEvent.click(screen.getByTitle('Restore all touched files from the pre-replace snapshot'));
    await waitFor(() => expect(screen.queryByRole('alert', { name: 'Replace stopped part-way' })).toBeNull());
    expect(requestsTo(sent, 'POST /api/search/restore')[0].body.snapshot_dir).toBe('s2');
    expect(props.onFileModifiedByReplace).toHaveBeenLastCalledWith(['manuscript/01-a.md']);
  });

  it('a replace nothing answered reloads the chosen files; a refusal reloads nothing', async () => {
    const refusal = 'Nothing was replaced. manuscript/01-a.md: Could not save it: the disk is full.';
    let answer: unknown = unreachable;
    stubBackend({ 'POST /api/search/find': found, 'POST /api/search/replace': () => answer });
    const props = open();
    await searchFor('fox');
    fireEvent.click(screen.getByRole('button', { name: 'Replace All (3)' }));
    await screen.findByText('Replace failed.');
    expect(props.onFileModifiedByReplace).toHaveBeenCalledWith(['manuscript/01-a.md', 'notes/outline.md']);

    answer = status(507, { detail: refusal, files: [], failed: [] });
    fireEvent.click(screen.getByRole('button', { name: 'Replace All (3)' }));
    await screen.findByText(refusal);
    expect(props.onFileModifiedByReplace).toHaveBeenCalledTimes(1);
    expect(screen.queryByTitle('Restore all touched files from the pre-replace snapshot')).toBeNull();
  });

  it('a failed search shows its text; Escape and the close button close', async () => {
    stubBackend({ 'POST /api/search/find': (_r: SentRequest) => status(500, {}) });
    const props = open();
    fireEvent.change(screen.getByPlaceholderText('Find (min 2 characters)…'), { target: { value: 'fox' } });
    await screen.findByText('Search failed.');
    fireEvent.keyDown(screen.getByPlaceholderText('Find (min 2 characters)…'), { key: 'Escape' });
    fireEvent.click(screen.getByTitle('Close (Esc)'));
    expect(props.onClose).toHaveBeenCalledTimes(2);
  });
});
