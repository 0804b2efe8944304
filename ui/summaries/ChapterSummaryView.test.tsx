import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChapterSummaryView } from './ChapterSummaryView';
import { DISCARD_QUESTION } from './useSummaryDocument';
import { deferred, status, stubBackend, unreachable, type SentRequest } from '../api/testBackend';

vi.mock('../editor', async () => ({ MarkdownEditor: (await import('./summaryViewTestKit')).FakeMarkdownEditor }));

const project = { root_path: '/books/tide' };
const FILE = '01-arrival.md';

function show(chapterFile = FILE, onBack = vi.fn()) {
  const view = render(<ChapterSummaryView project={project} chapterFile={chapterFile} font="Georgia" onBack={onBack} />);
  return { ...view, onBack };
}

const editor = () => screen.findByRole('textbox', { name: 'Summary text' }) as Promise<HTMLTextAreaElement>;
const saveButton = () => screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;
const posts = (calls: SentRequest[], path: string) => calls.filter((c) => c.method === 'POST' && c.path === path);
const pressCtrlS = () => fireEvent.keyDown(window, { key: 's', ctrlKey: true });

describe('ChapterSummaryView', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('without a summary offers the empty state; typing and saving stores the text and keeps it', async () => {
    const calls = stubBackend({
      'GET /api/documents/chapter-summary': { content: '', exists: false },
      'GET /api/documents/chapter': { title: 'Arrival', content: 'x' },
      'POST /api/documents/chapter-summary': {},
    });
    show();
    expect(screen.getByText('Loading summary...')).toBeTruthy();
    const box = await editor();
    expect(screen.getByText('No summary yet.')).toBeTruthy();
    expect(await screen.findByRole('heading', { name: 'Arrival' })).toBeTruthy();
    expect(saveButton().disabled).toBe(true);

    fireEvent.change(box, { target: { value: 'Mara reaches the port.' } });
    expect(screen.getByText('Unsaved')).toBeTruthy();
    fireEvent.click(saveButton());

    expect(await screen.findByText('Saved.')).toBeTruthy();
    expect(posts(calls, '/api/documents/chapter-summary')[0].body).toEqual({
      folder_path: project.root_path,
      chapter_filename: FILE,
      content: 'Mara reaches the port.',
    });
    expect(screen.getByText('Saved')).toBeTruthy();
    expect(screen.queryByText('No summary yet.')).toBeNull();
    expect((await editor()).value).toBe('Mara reaches the port.');
    expect(screen.getByRole('button', { name: 'Regenerate with AI' })).toBeTruthy();
  });

  it.each([
    ['a reply with detail', status(404, { detail: 'Project not found.' }), 'Error: Project not found.'],
    ['a reply without detail', status(500, '<html>'), 'Error: Load failed (500)'],
    ['a request that cannot be sent', unreachable, 'Error: Could not load summary. The Tessaly backend did not answer.'],
  ])('a failed load (%s) leaves an empty, usable editor that Ctrl+S cannot store', async (_name, reply, message) => {
    const calls = stubBackend({ 'GET /api/documents/chapter-summary': reply, 'GET /api/documents/chapter': status(500) });
    show();
    expect((await editor()).value).toBe('');
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(screen.getByRole('heading').textContent).toBe('01-arrival');
    pressCtrlS();
    expect(saveButton().disabled).toBe(true);
    expect(posts(calls, '/api/documents/chapter-summary')).toEqual([]);
  });

  it('Ctrl+S without unsaved edits stores nothing and never reaches the page', async () => {
    const calls = stubBackend({ 'GET /api/documents/chapter-summary': { content: 'Stored.', exists: true }, 'GET /api/documents/chapter': {} });
    const workspaceSave = vi.fn();
    window.addEventListener('keydown', workspaceSave);
    show();
    await editor();
    pressCtrlS();
    window.removeEventListener('keydown', workspaceSave);
    expect(workspaceSave).not.toHaveBeenCalled();
    expect(posts(calls, '/api/documents/chapter-summary')).toEqual([]);
    expect(screen.getByText('Saved')).toBeTruthy();
  });

  it('regenerating with unsaved edits asks first; Cancel keeps everything, OK replaces the text', async () => {
    const calls = stubBackend({
      'GET /api/documents/chapter-summary': { content: 'Old brief.', exists: true },
      'GET /api/documents/chapter': { title: 'Arrival' },
      'POST /api/ai/generate-chapter-summary': { content: 'New brief.' },
    });
    show();
    fireEvent.change(await editor(), { target: { value: 'Old brief, edited.' } });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);

    fireEvent.click(screen.getByRole('button', { name: 'Regenerate with AI' }));
    expect(confirm).toHaveBeenCalledWith(DISCARD_QUESTION);
    expect(posts(calls, '/api/ai/generate-chapter-summary')).toEqual([]);
    expect((await editor()).value).toBe('Old brief, edited.');
    expect(screen.getByText('Unsaved')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Regenerate with AI' }));
    expect(await screen.findByText('Summary generated.')).toBeTruthy();
    expect((await editor()).value).toBe('New brief.');
    expect(screen.getByText('Saved')).toBeTruthy();
    expect(posts(calls, '/api/ai/generate-chapter-summary')[0].body).toEqual({
      chapter_path: '/books/tide/manuscript/01-arrival.md',
      project_path: '/books/tide',
      content_mode: 'general',
    });
  });

  it('a failed generation keeps the previous text and removes the progress text', async () => {
    stubBackend({
      'GET /api/documents/chapter-summary': { content: 'Old brief.', exists: true },
      'GET /api/documents/chapter': {},
      'POST /api/ai/generate-chapter-summary': status(502, {}),
    });
    show();
    await editor();
    fireEvent.click(screen.getByRole('button', { name: 'Regenerate with AI' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Error: Generation failed (502)');
    expect(screen.queryByText('Generating summary...')).toBeNull();
    expect((await editor()).value).toBe('Old brief.');
  });

  it('drops replies for a chapter that is no longer shown', async () => {
    const firstLoad = deferred();
    const generated = deferred();
    let loadsOfFirst = 0;
    stubBackend({
      'GET /api/documents/chapter-summary': (call: SentRequest) => {
        if (call.query.chapter_filename !== FILE) return { content: 'Second chapter brief.', exists: true };
        return ++loadsOfFirst === 1 ? firstLoad.promise : { content: 'First chapter, loaded again.', exists: true };
      },
      'GET /api/documents/chapter': {},
      'POST /api/ai/generate-chapter-summary': () => generated.promise,
    });
    const { rerender } = show();
    rerender(<ChapterSummaryView project={project} chapterFile="02-storm.md" font="Georgia" onBack={vi.fn()} />);
    expect((await editor()).value).toBe('Second chapter brief.');
    await act(async () => firstLoad.resolve({ content: 'First chapter, late.', exists: true }));
    expect((await editor()).value).toBe('Second chapter brief.');

    fireEvent.click(screen.getByRole('button', { name: 'Regenerate with AI' }));
    rerender(<ChapterSummaryView project={project} chapterFile={FILE} font="Georgia" onBack={vi.fn()} />);
    expect((await editor()).value).toBe('First chapter, loaded again.');
    await act(async () => generated.resolve({ content: 'Generated for the second chapter.' }));
    expect((await editor()).value).toBe('First chapter, loaded again.');
    expect(screen.queryByText('Summary generated.')).toBeNull();
  });
});
