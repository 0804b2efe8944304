import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, status, stubBackend, type Routes, type SentRequest } from '../api/testBackend';
import { PipelineScreen } from './PipelineScreen';
import { BRIEF_APPLIED } from './pipelineModel';

const project = { root_path: '/books/tide', title: 'Tide', default_model: 'fake/model' };
const running = {
  active: true,
  status: 'running',
  current_phase: 'critics',
  current_phase_label: 'Critics (show/voice/palette/continuity/naturalism)',
  units: [1, 2, 3],
  current_unit_index: 1,
  instructions: 'A winter book.',
};

async function openChat(routes: Routes) {
  const sent = stubBackend(routes);
  render(<PipelineScreen project={project} onBack={vi.fn()} />);
  fireEvent.click(await screen.findByRole('tab', { name: 'Chat' }));
  return sent;
}

const box = () => screen.getByLabelText('Message to the pipeline companion') as HTMLTextAreaElement;
const steering = () => screen.getByRole('complementary', { name: 'Steering' });

function type(text: string) {
  fireEvent.change(box(), { target: { value: text } });
}

describe('PipelineCompanion', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('sends the whole conversation with its context and shows the answer as Markdown', async () => {
    const sent = await openChat({
      'GET /api/pipeline/run-state': running,
      'POST /api/pipeline/chat': { reply: 'The critics are on **chapter 2**.', model_used: 'fake/model', suggested_instructions: '' },
    });
    expect(screen.getByTestId('chat-run-line').textContent).toBe(
      'Run: running · phase Critics (show/voice/palette/continuity/naturalism) · chapter 2',
    );
    expect(screen.getByText('Pipeline Companion')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement).disabled).toBe(true);
    type('  Where are we?  ');
    fireEvent.keyDown(box(), { key: 'Enter', shiftKey: true });
    expect(requestsTo(sent, 'POST /api/pipeline/chat')).toHaveLength(0);
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(box().value).toBe('');
    expect((await screen.findByText('chapter 2')).tagName).toBe('STRONG');
    expect(requestsTo(sent, 'POST /api/pipeline/chat')[0].body).toEqual({
      project_path: '/books/tide',
      messages: [{ role: 'user', content: 'Where are we?' }],
      model_id: 'fake/model',
      context_chapter: 2,
    });
    expect(screen.getByText('model: fake/model')).toBeTruthy();
    expect(screen.queryByText('Suggested new creative brief')).toBeNull();
    expect(screen.queryByText('Pipeline Companion')).toBeNull();
    expect(within(steering()).getByText('A winter book.')).toBeTruthy();
  });

  it('applies a suggested brief, or keeps it when the update fails', async () => {
    let refuse = true;
    const sent = await openChat({
      'GET /api/pipeline/run-state': running,
      'POST /api/pipeline/chat': { reply: 'Here is a quieter brief.', model_used: 'm', suggested_instructions: 'A winter book, quieter.' },
      'POST /api/pipeline/update-instructions': () => (refuse ? status(500, {}) : {}),
    });
    type('Quieter, please.');
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await screen.findByText('Suggested new creative brief');
    fireEvent.click(screen.getByRole('button', { name: 'Apply to Brief' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Could not update the brief.');
    expect(screen.getByText('Suggested new creative brief')).toBeTruthy();

    refuse = false;
    const before = requestsTo(sent, 'POST /api/pipeline/update-instructions').length;
    fireEvent.click(screen.getByRole('button', { name: 'Apply to Brief' }));
    fireEvent.click(screen.getByRole('button', { name: 'Apply to Brief' }));
    await screen.findByText(/^Applied — the creative brief is updated\./);
    expect(requestsTo(sent, 'POST /api/pipeline/update-instructions')).toHaveLength(before + 1);
    expect(screen.queryByText('Suggested new creative brief')).toBeNull();
    expect(within(steering()).getByText('A winter book, quieter.')).toBeTruthy();
    expect(requestsTo(sent, 'POST /api/pipeline/update-instructions').at(-1)?.body).toEqual({
      project_path: '/books/tide',
      instructions: 'A winter book, quieter.',
    });
    // The applied note travels with the conversation from then on.
    type('Thanks.');
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await vi.waitFor(() => expect(requestsTo(sent, 'POST /api/pipeline/chat')).toHaveLength(2));
    const messages = requestsTo(sent, 'POST /api/pipeline/chat')[1].body.messages;
    expect(messages.map((m: { role: string }) => m.role)).toEqual(['user', 'assistant', 'assistant', 'user']);
    expect(messages[2].content).toBe(BRIEF_APPLIED);
  });

  it('cancels a request, keeping the message; a failure keeps the typed text', async () => {
    const sent = await openChat({
      'GET /api/pipeline/run-state': { active: false },
      'POST /api/pipeline/chat': (request: SentRequest) =>
        request.body.messages.length === 1 ? new Promise(() => undefined) : status(503, { detail: 'The model is down.' }),
    });
    expect(screen.getByText('No active run. Start one in the Run tab, then chat here to steer it.')).toBeTruthy();
    type('Hello?');
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect(screen.getByText('Thinking…')).toBeTruthy();
    await vi.waitFor(() => expect(requestsTo(sent, 'POST /api/pipeline/chat')).toHaveLength(1));
    type('Second thought');
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(requestsTo(sent, 'POST /api/pipeline/chat')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Request cancelled.');
    expect(screen.getByText('Hello?')).toBeTruthy();
    expect(box().value).toBe('Second thought');
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await vi.waitFor(() => expect(screen.getByRole('alert').textContent).toBe('The model is down.'));
    expect(requestsTo(sent, 'POST /api/pipeline/chat')[1].body).not.toHaveProperty('context_chapter');
  });

  it('re-targets the run at a chapter and says so; a book-level phase sends no chapter', async () => {
    let state: object = { ...running, current_unit_index: 7 };
    const sent = await openChat({
      'GET /api/pipeline/run-state': () => state,
      'POST /api/pipeline/rerun-phase': (request: SentRequest) => {
        if (request.body.phase === 'bible') return status(409, { detail: 'No pipeline run is active.' });
        state = { ...running, current_phase: 'writer', current_unit_index: 0 };
        return {};
      },
    });
    const [phase, chapter] = within(steering()).getAllByRole('combobox') as HTMLSelectElement[];
    expect(phase.value).toBe('writer');
    expect(chapter.value).toBe('');
    fireEvent.change(chapter, { target: { value: '1' } });
    fireEvent.click(within(steering()).getByRole('button', { name: 'Re-target run' }));
    expect(
      (await within(steering()).findByRole('status')).textContent,
    ).toBe('Re-targeted the run at writer (chapter 1). Click Run Next Phase in the Run tab to regenerate it.');
    expect(requestsTo(sent, 'POST /api/pipeline/rerun-phase')[0].body).toEqual({ project_path: '/books/tide', phase: 'writer', chapter: 1 });
    await vi.waitFor(() => expect(requestsTo(sent, 'GET /api/pipeline/run-state').length).toBeGreaterThan(1));

    fireEvent.change(phase, { target: { value: 'bible' } });
    expect(within(steering()).getAllByRole('combobox')).toHaveLength(1);
    fireEvent.click(within(steering()).getByRole('button', { name: 'Re-target run' }));
    expect((await screen.findByRole('alert')).textContent).toBe('No pipeline run is active.');
    expect(requestsTo(sent, 'POST /api/pipeline/rerun-phase')[1].body).toEqual({ project_path: '/books/tide', phase: 'bible' });
  });

  it('forgets the conversation when the tab closes, but not the run', async () => {
    await openChat({
      'GET /api/pipeline/run-state': running,
      'POST /api/pipeline/chat': { reply: 'Noted.', model_used: 'm' },
    });
    type('Remember me.');
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await screen.findByText('Noted.');
    fireEvent.click(screen.getByRole('tab', { name: 'Run' }));
    fireEvent.click(screen.getByRole('tab', { name: 'Chat' }));
    expect(screen.queryByText('Noted.')).toBeNull();
    expect(screen.getByText('Pipeline Companion')).toBeTruthy();
    expect(screen.getByTestId('chat-run-line').textContent).toContain('chapter 2');
  });
});
