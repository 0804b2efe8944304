import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ProjectRecord } from '../api/records';
import { createStore } from '../api/store';
import { requestsTo, status, stubBackend } from '../api/testBackend';
import { createAttachedChipsStore } from '../context';
import { createCompanionSession } from './companionSession';
import { WritingCompanion, type WritingCompanionProps } from './WritingCompanion';

const project: ProjectRecord = { root_path: '/books/tide', title: 'Tide', default_model: 'openai/gpt-4o' };

function renderCompanion(overrides: Partial<WritingCompanionProps> = {}) {
  const chips = createAttachedChipsStore();
  const session = createCompanionSession({ chips });
  const selection = createStore('');
  const props: WritingCompanionProps = {
    project,
    openChapter: { filename: '01-one.md', title: 'One' },
    chapterText: () => '# One\n\nChapter one.',
    selection,
    session,
    chips,
    ...overrides,
  };
  const view = render(<WritingCompanion {...props} />);
  return { ...view, session, chips, selection, props };
}

const input = () => screen.getByLabelText('Message to the Writing Companion') as HTMLTextAreaElement;

describe('WritingCompanion', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    window.localStorage.clear();
  });

  it('offers three questions, sends one with Enter and shows the answer with its cost', async () => {
    const sent = stubBackend({
      'POST /api/ai/editor-chat': { reply: '**Strong** opening.', model_used: 'openai/gpt-4o', usage: { prompt_tokens: 1200, completion_tokens: 80, cost_usd: 0.0031 } },
    });
    renderCompanion();
    expect(screen.getByText('Full chapter will be sent')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '"What do you think of this passage?"' }));
    expect(input().value).toBe('What do you think of this passage?');
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(await screen.findByText('Strong')).toBeTruthy();
    expect(screen.getByText(`${(1200).toLocaleString()} + 80 tokens · ~$0.0031`)).toBeTruthy();
    expect(screen.getByText('Chapter text (established)')).toBeTruthy();
    expect(requestsTo(sent, 'POST /api/ai/editor-chat')[0].body).toMatchObject({ is_full_chapter: true, model_id: 'openai/gpt-4o' });
  });

  it('keeps Shift+Enter as a new line and sends nothing blank', () => {
    const sent = stubBackend({});
    renderCompanion();
    fireEvent.change(input(), { target: { value: '   ' } });
    fireEvent.keyDown(input(), { key: 'Enter' });
    fireEvent.keyDown(input(), { key: 'Enter', shiftKey: true });
    expect(sent).toHaveLength(0);
    expect((screen.getByRole('button', { name: 'Send (Enter)' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('says what a selection sends and opens the scene summary with it', () => {
    const onSummarizeAsScene = vi.fn();
    const { selection } = renderCompanion({ onSummarizeAsScene });
    act(() => selection.set('  Mara runs.  '));
    expect(screen.getByText('Using selected text (14 chars)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Summarize as Scene' }));
    expect(onSummarizeAsScene).toHaveBeenCalledWith('Mara runs.');
  });

  it('waits for a chapter before anything can be asked', () => {
    renderCompanion({ openChapter: null });
    expect(screen.getByText('Open a chapter to start')).toBeTruthy();
    expect(input().disabled).toBe(true);
    expect(input().placeholder).toBe('Open a chapter first');
  });

  it('offers Settings when the failure is about an API key, and Clear empties the conversation', async () => {
    stubBackend({ 'POST /api/ai/editor-chat': status(400, { detail: 'No API key for OpenRouter. Add one in Settings.' }) });
    const onOpenSettings = vi.fn();
    const { chips } = renderCompanion({ onOpenSettings });
    act(() => void chips.attach({ type: 'note', name: 'Outline', content: 'Act one.' }));
    fireEvent.change(input(), { target: { value: 'Hello?' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send (Enter)' }));
    expect(await screen.findByText('No API key for OpenRouter. Add one in Settings.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Open Settings' }));
    expect(onOpenSettings).toHaveBeenCalled();
    expect(screen.getByText('Hello?')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    await waitFor(() => expect(screen.queryByText('Hello?')).toBeNull());
    expect(screen.getByText('none attached')).toBeTruthy();
  });

  it('keeps its width choice and shows a chip pill faded once sent', async () => {
    stubBackend({ 'POST /api/ai/editor-chat': { reply: 'Fine.' } });
    const { chips } = renderCompanion();
    fireEvent.click(screen.getByRole('button', { name: 'Expand right panel' }));
    expect(screen.getByRole('complementary', { name: 'Writing Companion' }).style.width).toBe('720px');
    expect(window.localStorage.getItem('tessaly.writingCompanion.width')).toBe('wide');

    act(() => void chips.attach({ type: 'note', name: 'Outline', content: 'x'.repeat(1234) }));
    const pill = () => screen.getByTitle(/^Outline •/);
    expect(pill().title).toContain('Will be sent this turn');
    expect(screen.getByText('(1.2k)')).toBeTruthy();
    fireEvent.change(input(), { target: { value: 'Go' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send (Enter)' }));
    await screen.findByText('Fine.');
    expect(pill().title).toContain('Established in conversation');
    expect(pill().className).toContain('opacity-40');
    fireEvent.click(screen.getByRole('button', { name: 'Remove Outline' }));
    expect(screen.queryByTitle(/^Outline •/)).toBeNull();
  });
});
