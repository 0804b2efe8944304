import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SceneSummaryView } from './SceneSummaryView';
import { status, stubBackend, type SentRequest } from '../api/testBackend';

vi.mock('../editor', async () => ({ MarkdownEditor: (await import('./summaryViewTestKit')).FakeMarkdownEditor }));

const project = { root_path: '/books/tide' };
const FILE = '01-arrival.md';

function show(sceneIndex = 2) {
  const onBack = vi.fn();
  const onSidebarRefresh = vi.fn();
  const element = (index: number) => (
    <SceneSummaryView
      project={project}
      chapterFile={FILE}
      sceneIndex={index}
      font="Georgia"
      onBack={onBack}
      onSidebarRefresh={onSidebarRefresh}
    />
  );
  const view = render(element(sceneIndex));
  return { onBack, onSidebarRefresh, showScene: (index: number) => view.rerender(element(index)) };
}

const editor = () => screen.findByRole('textbox', { name: 'Summary text' }) as Promise<HTMLTextAreaElement>;
const titleField = () => screen.getByPlaceholderText('Untitled scene') as HTMLInputElement;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const stores = (calls: SentRequest[]) => calls.filter((c) => c.method === 'POST' && c.path === '/api/documents/scene-summary');

const split = {
  hr_count: 2,
  scenes: [1, 2, 3].map((index) => ({ index, title: `Default ${index}`, text: `scene ${index} text` })),
};

function backend(extra: Record<string, unknown> = {}) {
  return stubBackend({
    'GET /api/documents/scene-summary': { index: 2, title: 'Harbour', content: 'Stored brief.', exists: true },
    'GET /api/documents/chapter': { title: 'Arrival' },
    'POST /api/ai/split-chapter-scenes': split,
    'POST /api/ai/generate-scene-summary': { title: 'Night at the harbour', content: 'Fresh brief.' },
    'POST /api/documents/scene-summary': {},
    ...extra,
  });
}

describe('SceneSummaryView', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('saves the trimmed title, or "Scene" when blank, and refreshes the sidebar', async () => {
    const calls = backend();
    const { onSidebarRefresh } = show();
    await editor();
    expect(titleField().value).toBe('Harbour');
    expect(screen.getByText('Scene 2')).toBeTruthy();

    fireEvent.change(titleField(), { target: { value: '  Dockside  ' } });
    fireEvent.click(button('Save'));
    await screen.findByText('Saved.');
    fireEvent.change(titleField(), { target: { value: '   ' } });
    fireEvent.keyDown(window, { key: 's', ctrlKey: true });
    await waitFor(() => expect(stores(calls)).toHaveLength(2));

    expect(stores(calls).map((c) => c.body.title)).toEqual(['Dockside', 'Scene']);
    expect(stores(calls)[0].body).toEqual({
      folder_path: project.root_path,
      chapter_filename: FILE,
      index: 2,
      title: 'Dockside',
      content: 'Stored brief.',
    });
    await waitFor(() => expect(onSidebarRefresh).toHaveBeenCalledTimes(2));
  });

  it('regenerating sends the typed title as a hint, then takes the AI title and stores it', async () => {
    const calls = backend();
    const { onSidebarRefresh } = show();
    await editor();
    fireEvent.change(titleField(), { target: { value: ' My title ' } });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    fireEvent.click(button('Regenerate with AI'));

    expect(await screen.findByText('Summary generated.')).toBeTruthy();
    expect(titleField().value).toBe('Night at the harbour');
    expect((await editor()).value).toBe('Fresh brief.');
    const generation = calls.find((c) => c.path === '/api/ai/generate-scene-summary')!;
    expect(generation.body).toMatchObject({ scene_text: 'scene 2 text', scene_title: 'My title', content_mode: 'general' });
    expect(stores(calls).map((c) => [c.body.title, c.body.content])).toEqual([['Night at the harbour', 'Fresh brief.']]);
    expect(onSidebarRefresh).toHaveBeenCalledOnce();
    expect(screen.getByText('Saved')).toBeTruthy();
  });

  it('a scene whose break was removed fails with its number and stores nothing', async () => {
    const calls = backend({ 'POST /api/ai/split-chapter-scenes': { hr_count: 0, scenes: [] } });
    show(4);
    await editor();
    fireEvent.click(button('Regenerate with AI'));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Error: Scene 4 no longer exists in this chapter. The writer may have removed scene breaks. Refresh the sidebar.',
    );
    expect(calls.some((c) => c.path === '/api/ai/generate-scene-summary')).toBe(false);
    expect(stores(calls)).toEqual([]);
  });

  it('a failed store after regeneration keeps the generated text unsaved and offers Save', async () => {
    backend({ 'POST /api/documents/scene-summary': status(500, '') });
    const { onSidebarRefresh } = show();
    await editor();
    fireEvent.click(button('Regenerate with AI'));
    expect((await screen.findByRole('alert')).textContent).toBe('Error: Save after generation failed (500)');
    expect((await editor()).value).toBe('Fresh brief.');
    expect(screen.getByText('Unsaved')).toBeTruthy();
    expect(button('Save').disabled).toBe(false);
    expect(onSidebarRefresh).not.toHaveBeenCalled();
  });

  it('unsaved edits do not survive into a scene whose load failed', async () => {
    const calls = backend({
      'GET /api/documents/scene-summary': (call: SentRequest) =>
        call.query.index === '2' ? { title: 'Harbour', content: 'Stored brief.', exists: true } : status(500),
    });
    const { showScene } = show();
    fireEvent.change(await editor(), { target: { value: 'Typed over.' } });
    showScene(3);
    expect((await screen.findByRole('alert')).textContent).toBe('Error: Load failed (500)');
    fireEvent.keyDown(window, { key: 's', ctrlKey: true });
    expect(button('Save').disabled).toBe(true);
    expect(stores(calls)).toEqual([]);
  });

  it.each([
    ['deleted', {}],
    ['already gone (404)', status(404, { detail: 'Not found.' })],
  ])('a scene summary %s goes back after refreshing the sidebar', async (_name, reply) => {
    backend({ 'DELETE /api/documents/scene-summary': reply });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { onBack, onSidebarRefresh } = show();
    await editor();
    fireEvent.click(button('Delete'));
    await waitFor(() => expect(onBack).toHaveBeenCalledOnce());
    expect(confirm).toHaveBeenCalledWith('Delete the summary for scene 2? The scene text in the chapter is untouched.');
    expect(onSidebarRefresh).toHaveBeenCalledOnce();
  });

  it('a failed delete stays with its error', async () => {
    backend({ 'DELETE /api/documents/scene-summary': status(500, 'no') });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { onBack } = show();
    await editor();
    fireEvent.click(button('Delete'));
    expect((await screen.findByRole('alert')).textContent).toBe('Error: Delete failed (500)');
    expect(onBack).not.toHaveBeenCalled();
  });
});
