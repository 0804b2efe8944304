import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { status, stubBackend, unreachable } from '../api/testBackend';
import { ReaderMode } from './ReaderMode';

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const manuscript = [
  { filename: '01-a.md', title: 'Arrival', content: '# Arrival\n\nThe ferry came.' },
  { filename: '02-b.md', title: 'Bells', content: 'The bells rang.' },
];

describe('ReaderMode', () => {
  it('loads the manuscript, shows the chapter list and switches to scroll, remembered', async () => {
    stubBackend({ 'GET /api/documents/manuscript-content': manuscript });
    const onClose = vi.fn();
    render(<ReaderMode projectPath="/b" onClose={onClose} />);
    expect(screen.getByText('Loading manuscript...')).toBeTruthy();
    await screen.findByText('Arrival (1 / 2)');
    expect(screen.getByTestId('reader-pages').textContent).toBe('1–2 / 2');
    expect((screen.getByTitle('Previous chapter') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Bells' }));
    expect(screen.getByText('Bells (2 / 2)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Scroll' }));
    expect(screen.getByText('Scroll mode — 2 chapters')).toBeTruthy();
    expect(JSON.parse(localStorage.getItem('tessaly-reader-settings')!).mode).toBe('scroll');
    fireEvent.click(screen.getByTitle('Collapse'));
    expect(screen.getByTitle('Expand chapter list')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });

  it('Ctrl+F opens the search; Go highlights, Escape closes the box first', async () => {
    stubBackend({ 'GET /api/documents/manuscript-content': manuscript });
    const onClose = vi.fn();
    render(<ReaderMode projectPath="/b" onClose={onClose} />);
    await screen.findByText('Arrival (1 / 2)');
    fireEvent.keyDown(window, { key: 'f', ctrlKey: true });
    fireEvent.change(screen.getByPlaceholderText('Search...'), { target: { value: 'THE' } });
    fireEvent.click(screen.getByRole('button', { name: 'Go' }));
    expect(screen.getByText('1 / 2')).toBeTruthy();
    expect(document.querySelectorAll('mark.reader-match')).toHaveLength(2);
    fireEvent.click(screen.getByTitle('Next match'));
    expect(screen.getByText('2 / 2')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Next match'));
    expect(screen.getByText('1 / 2')).toBeTruthy();
    // Enter steps through the matches; after the text changed it searches again.
    const field = screen.getByPlaceholderText('Search...');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(screen.getByText('2 / 2')).toBeTruthy();
    fireEvent.change(field, { target: { value: 'bells' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(screen.getByText('1 / 1')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByPlaceholderText('Search...')).toBeNull();
    expect(document.querySelectorAll('mark.reader-match')).toHaveLength(0);
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    ['the detail of a failed answer', status(404, { detail: 'Project not found.' }), 'Project not found.'],
    ['the fallback without one', status(500, 'oops'), 'Load failed'],
    ['the app\'s own text when nothing answers', unreachable, 'Load failed. The Tessaly backend did not answer.'],
  ])('a failed load shows %s with Close', async (_name, reply, text) => {
    stubBackend({ 'GET /api/documents/manuscript-content': reply });
    const onClose = vi.fn();
    render(<ReaderMode projectPath="/b" onClose={onClose} />);
    await screen.findByText(text);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalled();
  });
});
