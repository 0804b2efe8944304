import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, requestsTo, status, stubBackend } from '../api/testBackend';
import { NewSceneSummaryDialog } from './NewSceneSummaryDialog';
import { nextFreeSceneNumber, saveQuestion, saveTarget } from './newSceneSummary';

describe('where a new scene summary goes', () => {
  it.each([
    [[], 1],
    [[{ index: 1, title: 'A' }], 2],
    [[{ index: 1, title: 'A' }, { index: 4, title: 'D' }], 5],
  ])('after scenes %j comes scene %i', (existing, next) => expect(nextFreeSceneNumber(existing)).toBe(next));

  const existing = [{ index: 2, title: 'Harbour' }];
  it.each([
    ['new', 2, 3, null],
    ['replace', 2, 2, 'Replace the existing summary for Scene 2 ("Harbour")?'],
    ['replace', null, 3, 'Save as Scene 3?'],
  ] as const)('%s with scene %s chosen stores scene %i and asks %s', (mode, chosen, target, question) => {
    expect(saveTarget(mode, chosen, 3)).toBe(target);
    expect(saveQuestion(mode, target, existing)).toBe(question);
  });
});

describe('NewSceneSummaryDialog', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  const open = (props: Partial<Parameters<typeof NewSceneSummaryDialog>[0]> = {}) => {
    const onClose = vi.fn();
    render(
      <NewSceneSummaryDialog
        folderPath="/books/tide"
        chapterFile="01-arrival.md"
        selectedText="Mara steps off the ferry."
        existingScenes={[{ index: 1, title: 'Dawn' }, { index: 4, title: 'Inn' }]}
        onClose={onClose}
        {...props}
      />,
    );
    return onClose;
  };

  it('drafts once on opening, cannot be closed while drafting, and stores a new scene', async () => {
    const draft = deferred();
    const sent = stubBackend({
      'POST /api/ai/generate-scene-summary': () => draft.promise,
      'POST /api/documents/scene-summary': { saved: true },
    });
    const onClose = open();
    expect(screen.getByText('Generated from selected text (25 chars)')).toBeTruthy();
    expect(screen.getByPlaceholderText('Generating title...')).toBeTruthy();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByRole('button', { name: 'Close (Esc)' }) as HTMLButtonElement).disabled).toBe(true);

    await act(async () => draft.resolve({ title: 'Ferry', content: 'Mara arrives.' }));
    expect((screen.getByLabelText('Title') as HTMLInputElement).value).toBe('Ferry');
    expect(screen.getByText('(will be Scene 5)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(onClose).toHaveBeenCalledWith(5));
    expect(requestsTo(sent, 'POST /api/ai/generate-scene-summary')).toHaveLength(1);
    expect(requestsTo(sent, 'POST /api/ai/generate-scene-summary')[0].body).toMatchObject({
      chapter_path: '/books/tide/manuscript/01-arrival.md',
      scene_text: 'Mara steps off the ferry.',
      scene_title: null,
    });
    expect(requestsTo(sent, 'POST /api/documents/scene-summary')[0].body).toMatchObject({
      folder_path: '/books/tide',
      chapter_filename: '01-arrival.md',
      index: 5,
      title: 'Ferry',
      content: 'Mara arrives.',
    });
  });

  it('keeps a title the author typed when regenerating, and takes the AI title once it is cleared', async () => {
    let n = 0;
    const sent = stubBackend({ 'POST /api/ai/generate-scene-summary': () => ({ title: `AI ${++n}`, content: `Draft ${n}` }) });
    open();
    await screen.findByDisplayValue('AI 1');
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: 'My title' } });
    fireEvent.click(screen.getByRole('button', { name: 'Regenerate' }));
    await screen.findByDisplayValue('Draft 2');
    expect((screen.getByLabelText('Title') as HTMLInputElement).value).toBe('My title');
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: ' ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Regenerate' }));
    await screen.findByDisplayValue('AI 3');
    expect(requestsTo(sent, 'POST /api/ai/generate-scene-summary').map((r) => r.body.scene_title)).toEqual([null, 'My title', null]);
  });

  it('asks before replacing a scene and stores nothing on Cancel', async () => {
    const sent = stubBackend({
      'POST /api/ai/generate-scene-summary': { title: 'T', content: 'C' },
      'POST /api/documents/scene-summary': { saved: true },
    });
    const confirm = vi.fn(() => false);
    const onClose = open({ confirm });
    await screen.findByDisplayValue('C');
    fireEvent.change(screen.getByLabelText('Existing scene'), { target: { value: '4' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(confirm).toHaveBeenCalledWith('Replace the existing summary for Scene 4 ("Inn")?');
    expect(requestsTo(sent, 'POST /api/documents/scene-summary')).toHaveLength(0);
    confirm.mockReturnValue(true);
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(onClose).toHaveBeenCalledWith(4));
  });

  it('shows failures in its error box and stays open', async () => {
    stubBackend({
      'POST /api/ai/generate-scene-summary': status(500, 'oops'),
    });
    const onClose = open();
    expect(await screen.findByText('Error: Generation failed (500)')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Discard' }));
    expect(onClose).toHaveBeenCalledWith();
  });
});
