import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ProjectRecord } from '../api/records';
import { deferred, requestsTo, status, stubBackend } from '../api/testBackend';
import { ProfileChatPanel, type ProfileChatPanelProps } from './ProfileChatPanel';
import type { ProfileRecord } from './profileRecord';

const project: ProjectRecord = { root_path: '/books/tide', title: 'Tide', default_model: 'openai/gpt-4o', content_mode_default: 'mature' };

function character(filename: string, name: string, extra: Partial<ProfileRecord> = {}): ProfileRecord {
  return {
    filename,
    type: 'character',
    name,
    role: '',
    status: 'active',
    tags: [],
    full_ai_summary: '',
    sections: { voice_notes: { content: '', ai_summary: '', trait_blocks: [{ id: 'v', trait: 'Dry', description: 'Says little.', importance: 'core' }] } },
    ...extra,
  };
}

function renderPanel(props: Partial<ProfileChatPanelProps> = {}) {
  const onAddTrait = vi.fn();
  const all: ProfileChatPanelProps = { project, profile: character('kael.md', 'Kael'), focusedSection: null, onAddTrait, ...props };
  const view = render(<ProfileChatPanel {...all} />);
  return { ...view, onAddTrait, rerenderWith: (next: Partial<ProfileChatPanelProps>) => view.rerender(<ProfileChatPanel {...all} {...next} />) };
}

const input = () => screen.getByLabelText('Message to the Profile Chat') as HTMLTextAreaElement;
function ask(text: string) {
  fireEvent.change(input(), { target: { value: text } });
  fireEvent.keyDown(input(), { key: 'Enter' });
}

describe('ProfileChatPanel', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.useRealTimers();
    window.localStorage.clear();
  });

  it('sends the whole profile, the mode and the template headings, and names the model while waiting', async () => {
    const reply = deferred();
    const sent = stubBackend({ 'POST /api/ai/profile-chat': () => reply.promise });
    renderPanel({ focusedSection: { key: 'voice_notes', heading: 'Voice Notes' } });
    expect(screen.getByTitle('Writer is focused on the "Voice Notes" section')).toBeTruthy();
    ask('What is missing?');
    expect(await screen.findByText('gpt-4o thinking...')).toBeTruthy();
    ask('Again?');
    await act(async () => reply.resolve({ reply: 'A **motive**.', usage: { prompt_tokens: 10, completion_tokens: 5, cost_usd: null } }));
    expect(await screen.findByText('motive')).toBeTruthy();
    expect(screen.getByText('10 + 5 tokens')).toBeTruthy();
    const requests = requestsTo(sent, 'POST /api/ai/profile-chat');
    expect(requests).toHaveLength(1);
    expect(requests[0].body).toMatchObject({
      profile_name: 'Kael',
      profile_type: 'character',
      behavior_mode: 'chat',
      content_mode: 'mature',
      project_path: '/books/tide',
      messages: [{ role: 'user', content: 'What is missing?' }],
    });
    expect(requests[0].body.profile_content).toContain('- Dry [core]: Says little.');
    expect(requests[0].body.section_labels[0]).toBe('Overview');
    expect(requests[0].body.section_labels).toContain('Hidden and Foreshadowing Traits');
  });

  it('empties the conversation on a mode change and sends only the new question in the new mode', async () => {
    const sent = stubBackend({ 'POST /api/ai/profile-chat': { reply: 'Fine.' } });
    renderPanel();
    ask('First?');
    await screen.findByText('Fine.');
    fireEvent.click(screen.getByRole('button', { name: /^Mode:/ }));
    expect(screen.getByText('Choose what the AI should do. Switching mode clears the conversation.')).toBeTruthy();
    fireEvent.click(screen.getByRole('menuitemradio', { name: /Check Consistency/ }));
    expect(screen.queryByText('Fine.')).toBeNull();
    ask('Anything wrong?');
    await waitFor(() => expect(requestsTo(sent, 'POST /api/ai/profile-chat')).toHaveLength(2));
    expect(requestsTo(sent, 'POST /api/ai/profile-chat')[1].body).toMatchObject({
      behavior_mode: 'check_consistency',
      messages: [{ role: 'user', content: 'Anything wrong?' }],
    });
  });

  it('keeps the conversation when the profile is saved, and starts afresh for another profile', async () => {
    stubBackend({ 'POST /api/ai/profile-chat': { reply: 'Noted.' } });
    const { rerenderWith } = renderPanel();
    ask('First?');
    await screen.findByText('Noted.');
    rerenderWith({ profile: character('kael.md', 'Kael', { role: 'mentor' }) });
    expect(screen.getByText('Noted.')).toBeTruthy();
    rerenderWith({ profile: character('mara.md', 'Mara') });
    expect(screen.queryByText('Noted.')).toBeNull();
    rerenderWith({ profile: null });
    expect(screen.getByText('Open a profile to start chatting.')).toBeTruthy();
    expect(input().placeholder).toBe('Open a profile first');
  });

  it('gives up after 90 seconds, keeps the question, and sends it again with the next one', async () => {
    vi.useFakeTimers();
    let calls = 0;
    const sent = stubBackend({
      'POST /api/ai/profile-chat': () => (++calls === 1 ? new Promise(() => undefined) : { reply: 'Here.' }),
    });
    renderPanel();
    ask('Slow?');
    await act(async () => vi.advanceTimersByTimeAsync(90_000));
    expect(screen.getByText('Request timed out. The model may be overloaded -- try again or switch to a faster model.')).toBeTruthy();
    expect(screen.getByText('Slow?')).toBeTruthy();
    ask('Still there?');
    await act(async () => vi.advanceTimersByTimeAsync(10));
    expect(requestsTo(sent, 'POST /api/ai/profile-chat')[1].body.messages.map((m: { content: string }) => m.content)).toEqual(['Slow?', 'Still there?']);
  });

  it('shows the reply detail, or the status without one', async () => {
    stubBackend({ 'POST /api/ai/profile-chat': status(502, {}) });
    renderPanel();
    ask('Hello?');
    expect(await screen.findByText('Server returned 502.')).toBeTruthy();
  });

  it('offers extracted traits for the sections the profile has, and adds one on request', async () => {
    stubBackend({
      'POST /api/ai/profile-chat': {
        reply: '### Voice Notes\n- Clipped speech',
        traits: [
          { section_key: 'voice_notes', section_heading: 'Voice Notes', trait: 'Clipped speech', description: 'Four words at most.', importance: 'present' },
          { section_key: 'no_such_section', section_heading: 'Elsewhere', trait: 'Lost', description: 'x', importance: 'core' },
        ],
      },
    });
    const { onAddTrait } = renderPanel();
    ask('Extract from: "Not now," he said.');
    fireEvent.click(await screen.findByRole('button', { name: 'Add to Voice Notes' }));
    expect(onAddTrait).toHaveBeenCalledWith(expect.objectContaining({ section_key: 'voice_notes', trait: 'Clipped speech', importance: 'present' }));
    expect(screen.getByText('Added ✓')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Add to Elsewhere' })).toBeNull();
  });

  it('warns about long input and collapses to a strip', () => {
    renderPanel();
    fireEvent.change(input(), { target: { value: 'x'.repeat(501) } });
    expect(screen.getByText('501 chars')).toBeTruthy();
    fireEvent.change(input(), { target: { value: 'x'.repeat(6001) } });
    expect(screen.getByText(`${(6001).toLocaleString()} chars -- may be too large`)).toBeTruthy();
    expect(input().className).toContain('border-red-500');
    fireEvent.click(screen.getByRole('button', { name: 'Collapse the chat panel' }));
    expect(screen.queryByLabelText('Message to the Profile Chat')).toBeNull();
    fireEvent.click(screen.getByTitle('Expand the Profile Chat panel'));
    expect(input()).toBeTruthy();
  });
});
