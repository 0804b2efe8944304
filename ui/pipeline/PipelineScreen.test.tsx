import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, requestsTo, status, stubBackend, unreachable, type Routes } from '../api/testBackend';
import { PipelineScreen } from './PipelineScreen';
import { AUTO_RUN_PAUSED } from './pipelineModel';

const project = { root_path: '/books/tide', title: 'Tide', default_model: 'fake/model' };
const running = { active: true, status: 'running', current_phase: 'writer', current_phase_label: 'Prose writer (draft)', units: [1, 2, 3], current_unit_index: 1 };

function show(routes: Routes) {
  const sent = stubBackend({ 'GET /api/settings': { model_routing: {} }, ...routes });
  const onBack = vi.fn();
  render(<PipelineScreen project={project} onBack={onBack} />);
  return { sent, onBack };
}

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const flush = () => act(() => vi.advanceTimersByTimeAsync(0));

describe('PipelineScreen: starting', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it.each([
    ['a refusal, whatever its detail', status(500, { detail: 'Disk on fire.' }), 'Could not load pipeline state.'],
    ['no answer at all', unreachable, 'Failed to load run state. The Tessaly backend did not answer.'],
  ])('a failed load (%s) shows its fixed text on the Run tab', async (_name, reply, text) => {
    show({ 'GET /api/pipeline/run-state': reply });
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect((button('Start Run') as HTMLButtonElement).disabled).toBe(false);
  });

  it('starts fresh with the typed instructions when nothing is left from before', async () => {
    let state: object = { active: false };
    const { sent } = show({
      'GET /api/pipeline/run-state': () => state,
      'GET /api/pipeline/check-existing': status(500),
      'POST /api/pipeline/start-run': () => {
        state = { ...running, instructions: 'Quiet and cold.' };
        return {};
      },
    });
    await screen.findByText('No pipeline run in progress.');
    fireEvent.change(screen.getByLabelText('Custom Instructions (optional)'), { target: { value: 'Quiet and cold.' } });
    fireEvent.click(button('Start Run'));
    expect(await screen.findByText('Prose writer (draft)', { selector: '[data-testid=current-phase]' })).toBeTruthy();
    expect(requestsTo(sent, 'POST /api/pipeline/start-run')[0].body).toEqual({
      project_path: '/books/tide',
      project_name: 'Tide',
      instructions: 'Quiet and cold.',
      rerun_mode: 'fresh',
    });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('Chapter 2')).toBeTruthy();
    expect(screen.getByText('Unit 2 / 3')).toBeTruthy();
    expect(screen.getByTestId('run-status').textContent).toBe('running');
  });

  it('asks about existing material; each choice starts in its mode and Cancel starts nothing', async () => {
    const { sent } = show({
      'GET /api/pipeline/run-state': { active: false },
      'GET /api/pipeline/check-existing': { has_material: true, chapter_count: 2, critic_count: 1 },
      'POST /api/pipeline/start-run': {},
    });
    await screen.findByText('No pipeline run in progress.');
    for (const [choice, mode] of [
      ['Cancel', null],
      [/Revise with Existing Feedback/, 'revise'],
      [/Start Fresh/, 'fresh'],
    ] as const) {
      await vi.waitFor(() => expect((button('Start Run') as HTMLButtonElement).disabled).toBe(false));
      fireEvent.click(button('Start Run'));
      const dialog = await screen.findByRole('dialog', { name: 'Existing Material Found' });
      expect(within(dialog).getByText('This project already has 2 chapters and 1 critic review from a previous pipeline run.')).toBeTruthy();
      fireEvent.click(within(dialog).getByRole('button', { name: choice }));
      await vi.waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
      if (mode) await vi.waitFor(() => expect(requestsTo(sent, 'POST /api/pipeline/start-run').at(-1)?.body.rerun_mode).toBe(mode));
    }
    expect(requestsTo(sent, 'POST /api/pipeline/start-run')).toHaveLength(2);
  });

  it('shows a start refusal by its detail, else "Could not start run."', async () => {
    show({
      'GET /api/pipeline/run-state': { active: false },
      'GET /api/pipeline/check-existing': { has_material: false },
      'POST /api/pipeline/start-run': status(409, {}),
    });
    await screen.findByText('No pipeline run in progress.');
    fireEvent.click(button('Start Run'));
    expect((await screen.findByRole('alert')).textContent).toBe('Could not start run.');
  });
});

describe('PipelineScreen: an active run', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it.each([
    ['a refusal with detail', status(409, { detail: 'A pipeline phase is already running.' }), 'A pipeline phase is already running.'],
    ['a refusal without detail', status(502, {}), 'Phase failed.'],
    ['an unreadable body', status(200, '<html>'), /JSON/],
  ])('a failed advance (%s) shows its text and keeps the screen usable', async (_name, reply, text) => {
    show({ 'GET /api/pipeline/run-state': running, 'POST /api/pipeline/advance-phase': reply });
    fireEvent.click(await screen.findByRole('button', { name: 'Run Next Phase' }));
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toMatch(text);
    expect((button('Run Next Phase') as HTMLButtonElement).disabled).toBe(false);
  });

  it('shows what an advance brought back: gate, output and model', async () => {
    const failures = Array.from({ length: 11 }, (_, i) => `Chapter ${i + 1}: short.`);
    show({
      'GET /api/pipeline/run-state': running,
      'POST /api/pipeline/advance-phase': {
        phase: 'critics',
        model_used: 'fake/critic',
        state: { status: 'running' },
        result: {
          gate: { verdict: 'FAIL', chapter_failures: failures },
          word_count: 812,
          artifacts: ['pipeline/reviews/chapter_02/show.json', 7],
          critics: [{ critic_type: 'show', verdict: 'REVISE', located_findings: 2, gate_substance_ok: true }, {}],
        },
      },
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Run Next Phase' }));
    const gate = await screen.findByTestId('gate-panel');
    expect(gate.dataset.verdictClass).toBe('failure');
    expect(within(gate).getByText('Gate: FAIL')).toBeTruthy();
    expect(within(gate).getAllByRole('listitem').map((li) => li.textContent)).toHaveLength(9);
    expect(within(gate).getByText('...and 3 more')).toBeTruthy();
    const output = screen.getByTestId('phase-output');
    for (const text of ['Phase output — critics', 'Word count: 812', 'pipeline/reviews/chapter_02/show.json', 'Critics (2):',
      'show: verdict=REVISE findings=2 ✓', ': verdict=? findings=0 ✗'])
      expect(within(output).getByText(text)).toBeTruthy();
    expect(screen.getByText('model: fake/critic')).toBeTruthy();
  });

  it('applies an override: blank cannot, a refusal keeps the editor, an accepted one advances', async () => {
    let refuse = true;
    const { sent } = show({
      'GET /api/pipeline/run-state': { ...running, current_unit_index: 7 },
      'POST /api/pipeline/set-override': () => (refuse ? status(409, { detail: 'The run moved on.' }) : {}),
      'POST /api/pipeline/advance-phase': { phase: 'writer', state: { status: 'running' }, result: {} },
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Provide your own content for this phase instead of generating' }));
    expect(screen.getByText('Override: Prose writer (draft) — Chapter 3')).toBeTruthy();
    const box = screen.getByLabelText('Override content') as HTMLTextAreaElement;
    expect(box.placeholder).toBe('Paste your writer content here. It will be used instead of generating via the model.');
    fireEvent.change(box, { target: { value: '   ' } });
    expect((button('Apply & Run') as HTMLButtonElement).disabled).toBe(true);

    fireEvent.change(box, { target: { value: '  My chapter.' } });
    fireEvent.click(button('Apply & Run'));
    expect((await screen.findByRole('alert')).textContent).toBe('The run moved on.');
    expect((screen.getByLabelText('Override content') as HTMLTextAreaElement).value).toBe('  My chapter.');
    expect(requestsTo(sent, 'POST /api/pipeline/advance-phase')).toHaveLength(0);

    fireEvent.click(button('Close override'));
    fireEvent.click(button('Provide your own content for this phase instead of generating'));
    expect((screen.getByLabelText('Override content') as HTMLTextAreaElement).value).toBe('  My chapter.');
    refuse = false;
    fireEvent.click(button('Apply & Run'));
    await screen.findByText('Phase output — writer');
    expect(requestsTo(sent, 'POST /api/pipeline/set-override').at(-1)?.body).toEqual({
      project_path: '/books/tide',
      phase: 'writer',
      content: '  My chapter.',
      chapter: 3,
    });
    expect(screen.queryByLabelText('Override content')).toBeNull();
    fireEvent.click(button('Provide your own content for this phase instead of generating'));
    expect((screen.getByLabelText('Override content') as HTMLTextAreaElement).value).toBe('');
    fireEvent.click(button('Cancel'));
    expect(screen.queryByLabelText('Override content')).toBeNull();
  });

  it('offers Start Fresh beside a failed run’s error, and only then', async () => {
    let state: object = { ...running, status: 'failed', last_error: 'Chapter 2 did not pass its verify gate.' };
    const { sent } = show({
      'GET /api/pipeline/run-state': () => state,
      'POST /api/pipeline/reset-run': () => {
        state = { active: false };
        return status(500);
      },
    });
    expect((await screen.findByTestId('last-error')).textContent).toContain('Chapter 2 did not pass its verify gate.');
    fireEvent.click(button('Start Fresh'));
    // It asks first; keeping the run resets nothing.
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Start the run over?' })).getByRole('button', { name: 'Keep the run' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(requestsTo(sent, 'POST /api/pipeline/reset-run')).toHaveLength(0);
    fireEvent.click(button('Start Fresh'));
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Start the run over?' })).getByRole('button', { name: 'Start Fresh' }));
    await screen.findByText('No pipeline run in progress.');
    expect(requestsTo(sent, 'POST /api/pipeline/reset-run')).toHaveLength(1);
    expect(screen.queryByRole('alert')).toBeNull();

    cleanup();
    show({ 'GET /api/pipeline/run-state': { ...running, status: 'failed' } });
    await screen.findByRole('button', { name: 'Run Next Phase' });
    expect(screen.queryByRole('button', { name: 'Start Fresh' })).toBeNull();
  });

  it('a complete run offers no advance, auto-run or override', async () => {
    show({ 'GET /api/pipeline/run-state': { ...running, status: 'complete' } });
    await screen.findByText('Pipeline complete — COMPLETION_PASS written.');
    expect(screen.getByText('Run complete')).toBeTruthy();
    for (const name of ['Run Next Phase', 'Auto-run', 'Provide your own content for this phase instead of generating'])
      expect(screen.queryByRole('button', { name })).toBeNull();
    const statuses = screen.getAllByRole('listitem').map((li) => li.dataset.status);
    expect(new Set(statuses)).toEqual(new Set(['done']));
  });
});

describe('PipelineScreen: Auto-run', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('pauses 2 s after every advance, stops after 100 and says so', async () => {
    vi.useFakeTimers();
    const { sent } = show({
      'GET /api/pipeline/run-state': running,
      'POST /api/pipeline/advance-phase': { phase: 'writer', state: { status: 'running' }, result: {} },
    });
    await flush();
    fireEvent.click(button('Auto-run'));
    await flush();
    const advances = () => requestsTo(sent, 'POST /api/pipeline/advance-phase').length;
    expect(advances()).toBe(1);
    expect(screen.getByText('Running pipeline automatically...')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1999));
    expect(advances()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(advances()).toBe(2);
    for (let i = 0; i < 99; i++) await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(advances()).toBe(100);
    expect(screen.getByRole('status').textContent).toBe(AUTO_RUN_PAUSED);
    expect(screen.getByRole('button', { name: 'Auto-run' })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(advances()).toBe(100);
  });

  it('ends at a failed status; Stop during an advance lets it finish and makes no more', async () => {
    vi.useFakeTimers();
    const held = deferred();
    let reply: object = { phase: 'verify_unit', state: { status: 'failed' }, result: {} };
    const { sent } = show({
      'GET /api/pipeline/run-state': running,
      'POST /api/pipeline/advance-phase': async () => {
        await held.promise;
        return reply;
      },
    });
    await flush();
    held.resolve(undefined);
    fireEvent.click(button('Auto-run'));
    await flush();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(requestsTo(sent, 'POST /api/pipeline/advance-phase')).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Auto-run' })).toBeTruthy();

    reply = { phase: 'writer', state: { status: 'running' }, result: {} };
    fireEvent.click(button('Auto-run'));
    fireEvent.click(button('Stop Auto-run'));
    await flush();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(requestsTo(sent, 'POST /api/pipeline/advance-phase')).toHaveLength(2);
    expect(screen.getByText('Phase output — writer')).toBeTruthy();
    expect(screen.queryByText('Stop Auto-run')).toBeNull();
  });
});

describe('PipelineScreen: the author’s controls', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('starts one run however often Start Run is pressed, and later advances carry no old text', async () => {
    const check = deferred<object>();
    let state: object = { active: false };
    const { sent } = show({
      'GET /api/pipeline/run-state': () => state,
      'GET /api/pipeline/check-existing': () => check.promise,
      'POST /api/pipeline/start-run': () => {
        state = running;
        return {};
      },
      'POST /api/pipeline/advance-phase': { phase: 'writer', state: { status: 'running' }, result: {} },
    });
    await screen.findByText('No pipeline run in progress.');
    fireEvent.change(screen.getByLabelText('Custom Instructions (optional)'), { target: { value: 'Cold.' } });
    fireEvent.click(button('Start Run'));
    fireEvent.click(button('Start Run'));
    check.resolve({ has_material: false });
    fireEvent.click(await screen.findByRole('button', { name: 'Run Next Phase' }));
    await vi.waitFor(() => expect(requestsTo(sent, 'POST /api/pipeline/advance-phase')).toHaveLength(1));
    expect(requestsTo(sent, 'GET /api/pipeline/check-existing')).toHaveLength(1);
    expect(requestsTo(sent, 'POST /api/pipeline/start-run')).toHaveLength(1);
    expect(requestsTo(sent, 'POST /api/pipeline/advance-phase')[0].body.instructions).toBe('');
  });

  it('cancels the phase it is running', async () => {
    const held = deferred();
    const { sent } = show({
      'GET /api/pipeline/run-state': running,
      'POST /api/pipeline/advance-phase': async () => {
        await held.promise;
        return status(409, { detail: 'You cancelled the Prose writer (draft) phase.' });
      },
      'POST /api/pipeline/cancel-phase': () => {
        held.resolve(undefined);
        return { cancelling: true };
      },
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Run Next Phase' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Cancel phase' }));
    expect((await screen.findByRole('alert')).textContent).toContain('You cancelled');
    expect(requestsTo(sent, 'POST /api/pipeline/cancel-phase')[0].body).toEqual({ project_path: '/books/tide' });
    expect(screen.queryByRole('button', { name: 'Cancel phase' })).toBeNull();
  });

  it('coming back mid-phase shows it running, offers to cancel, and looks again until it ends', async () => {
    vi.useFakeTimers();
    let state: object = { ...running, current_phase: 'critics', running_phase: 'critics' };
    const { sent } = show({ 'GET /api/pipeline/run-state': () => state });
    await flush();
    expect(screen.getByRole('status').textContent).toContain('Critics (show/voice/palette/continuity/naturalism) is running');
    expect(screen.getByRole('button', { name: 'Cancel phase' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Run Next Phase' })).toBeNull();
    state = { ...running, current_phase: 'editorial', running_phase: null };
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(screen.getByRole('button', { name: 'Run Next Phase' })).toBeTruthy();
    const loads = requestsTo(sent, 'GET /api/pipeline/run-state').length;
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(requestsTo(sent, 'GET /api/pipeline/run-state')).toHaveLength(loads);
  });

  it('shows the step log, newest first, with verdicts, warnings, time and cost', async () => {
    const log = [
      { step: 0, phase: 'bible', verdict: 'done', warnings: [], seconds: 12.34, usage: { prompt_tokens: 1200, completion_tokens: 800, cost_usd: 0.0123 } },
      { step: 1, phase: 'assemble', verdict: 'AUTHOR_CHAPTERS_KEPT', warnings: ['Chapter 2: kept.'], seconds: 0.2, usage: {} },
      { step: 2, phase: 'adversarial', verdict: 'BROKEN', warnings: [], seconds: 30, usage: { prompt_tokens: 5, completion_tokens: 5, cost_usd: null } },
      { step: 3, phase: 'writer', chapter: 2, verdict: 'cancelled', warnings: ['You cancelled it.'], seconds: 3 },
    ];
    show({ 'GET /api/pipeline/run-state': { ...running, log } });
    const entries = await screen.findAllByTestId('step-log-entry');
    expect(entries.map((entry) => entry.textContent)).toEqual([
      'Prose writer (draft) · Chapter 2cancelled3.0 s · no AI callsYou cancelled it.',
      'Adversarial read (full manuscript)BROKEN30.0 s · 5 + 5 tokens · cost unknown',
      'Assemble manuscriptAUTHOR_CHAPTERS_KEPT0.2 s · no AI callsChapter 2: kept.',
      'Bible (concept / outline / format)done12.3 s · 1,200 + 800 tokens · $0.0123',
    ]);
  });

  it('keeps a routing choice made before the stored map arrives, and writes the others with it', async () => {
    const read = deferred<object>();
    let state: object = { active: false };
    const { sent } = show({
      'GET /api/pipeline/run-state': () => state,
      'GET /api/settings': () => read.promise,
      'PUT /api/settings': {},
    });
    await screen.findByText('No pipeline run in progress.');
    fireEvent.click(button(/Model Routing/));
    fireEvent.change(screen.getByLabelText('Critics'), { target: { value: 'writer' } });
    read.resolve({ model_routing: { critics: 'critic', bible: 'critic' } });
    await vi.waitFor(() => expect(requestsTo(sent, 'PUT /api/settings')).toHaveLength(1));
    expect((screen.getByLabelText('Critics') as HTMLSelectElement).value).toBe('writer');
    expect((screen.getByLabelText('Bible') as HTMLSelectElement).value).toBe('critic');
    expect(requestsTo(sent, 'PUT /api/settings')[0].body).toEqual({ model_routing: { bible: 'critic', critics: 'writer' } });
    state = {};
  });
});
