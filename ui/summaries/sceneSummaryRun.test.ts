// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NO_BREAKS_QUESTION, UNSAVED_QUESTION, runSceneSummaries, type OverwriteAnswer, type RunPorts } from './sceneSummaryRun';
import { status, stubBackend, unreachable, type SentRequest } from '../api/testBackend';

const ROOT = '/books/tide';
const FILE = '01-arrival.md';

function ports(overrides: Partial<RunPorts> = {}, answers: OverwriteAnswer[] = []) {
  const log: string[] = [];
  const base: RunPorts = {
    confirm: vi.fn(() => true),
    hasUnsavedEdits: () => false,
    saveOpenDocument: vi.fn(async () => undefined),
    setProgress: (text) => log.push(`progress:${text}`),
    setError: (text) => log.push(`error:${text}`),
    ask: vi.fn(async (q) => {
      log.push(`ask:${q.index}/${q.total}/${q.existingTitle}`);
      return answers.shift() ?? 'yes';
    }),
    openChapterSummary: (file) => log.push(`open:${file}`),
    showSceneList: (file) => log.push(`show:${file}`),
  };
  return { ports: { ...base, ...overrides }, log };
}

const threeScenes = {
  hr_count: 2,
  scenes: [1, 2, 3].map((index) => ({ index, title: `Default ${index}`, text: `text ${index}` })),
};

function backend(extra: Record<string, unknown> = {}) {
  return stubBackend({
    'POST /api/ai/split-chapter-scenes': threeScenes,
    'GET /api/documents/scene-summaries': [{ index: 2, title: 'The harbour' }],
    'POST /api/ai/generate-scene-summary': (call: SentRequest) => ({ title: `AI ${call.body.scene_text}`, content: 'brief' }),
    'POST /api/documents/scene-summary': {},
    ...extra,
  });
}

const stores = (calls: SentRequest[]) =>
  calls.filter((c) => c.path === '/api/documents/scene-summary').map((c) => [c.body.index, c.body.title]);

describe('runSceneSummaries', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('asks once for the stored scene; "no" keeps it and stores the others', async () => {
    const calls = backend();
    const { ports: p, log } = ports({}, ['no']);
    await runSceneSummaries(ROOT, FILE, p);

    expect(stores(calls)).toEqual([
      [1, 'AI text 1'],
      [3, 'AI text 3'],
    ]);
    expect(log.filter((l) => l.startsWith('ask'))).toEqual(['ask:2/3/The harbour']);
    expect(log).toContain('progress:Generating Scene 3 of 3...');
    expect(log.slice(-2)).toEqual(['progress:null', `show:${FILE}`]);
    const split = calls.find((c) => c.path === '/api/ai/split-chapter-scenes')!;
    expect(split.body).toEqual({ chapter_path: `${ROOT}/manuscript/${FILE}`, project_path: ROOT });
    const generate = calls.find((c) => c.path === '/api/ai/generate-scene-summary')!;
    expect(generate.body).toMatchObject({ scene_text: 'text 1', scene_title: 'Default 1', content_mode: 'general' });
  });

  it('"cancel" stores nothing new yet still reloads and expands the list', async () => {
    const calls = backend({ 'GET /api/documents/scene-summaries': [{ index: 1, title: 'First' }] });
    const { ports: p, log } = ports({}, ['cancel']);
    await runSceneSummaries(ROOT, FILE, p);
    expect(stores(calls)).toEqual([]);
    expect(calls.some((c) => c.path === '/api/ai/generate-scene-summary')).toBe(false);
    expect(log.slice(-2)).toEqual(['progress:null', `show:${FILE}`]);
  });

  it('reports a failing scene on the error line and goes on with the rest', async () => {
    const calls = backend({
      'GET /api/documents/scene-summaries': [],
      'POST /api/ai/generate-scene-summary': (call: SentRequest) =>
        call.body.scene_text === 'text 2' ? status(502, { detail: 'Provider timed out.' }) : { title: '', content: 'c' },
    });
    const { ports: p, log } = ports();
    await runSceneSummaries(ROOT, FILE, p);
    // An empty AI title falls back to the scene's own title.
    expect(stores(calls)).toEqual([
      [1, 'Default 1'],
      [3, 'Default 3'],
    ]);
    expect(log.filter((l) => l.startsWith('error:'))).toEqual(['error:null', 'error:Scene 2 failed: Provider timed out.']);
  });

  it.each([
    ['a store without detail', { 'POST /api/documents/scene-summary': status(500, 'oops') }, 'Scene 1 failed: Save failed (500)'],
    ['a generation that cannot be sent', { 'POST /api/ai/generate-scene-summary': unreachable }, 'Scene 1 failed: unknown error. The Tessaly backend did not answer.'],
  ])('names the failure of %s', async (_name, extra, message) => {
    backend({ 'GET /api/documents/scene-summaries': [], ...extra });
    const { ports: p, log } = ports();
    await runSceneSummaries(ROOT, FILE, p);
    expect(log).toContain(`error:${message}`);
  });

  it('a chapter without breaks asks the three-paragraph question and opens its chapter summary on OK', async () => {
    const calls = backend({ 'POST /api/ai/split-chapter-scenes': { hr_count: 0, scenes: [] } });
    const confirm = vi.fn(() => true);
    const { ports: p, log } = ports({ confirm });
    await runSceneSummaries(ROOT, FILE, p);
    expect(confirm).toHaveBeenCalledWith(NO_BREAKS_QUESTION);
    expect(NO_BREAKS_QUESTION.split('\n')).toHaveLength(4);
    expect(log.slice(-2)).toEqual(['progress:null', `open:${FILE}`]);
    expect(calls.map((c) => c.path)).toEqual(['/api/ai/split-chapter-scenes']);
  });

  it.each([
    ['a reply with detail', status(400, { detail: 'Chapter not found.' }), 'Chapter not found.'],
    ['a reply without detail', status(500, '<html>'), 'Parse failed (500)'],
  ])('a failed division (%s) clears the progress and shows the message', async (_name, reply, message) => {
    backend({ 'POST /api/ai/split-chapter-scenes': reply });
    const { ports: p, log } = ports();
    await runSceneSummaries(ROOT, FILE, p);
    expect(log.slice(-2)).toEqual(['progress:null', `error:${message}`]);
  });

  it('with unsaved edits, Cancel stops before any request; OK saves first', async () => {
    const calls = backend({ 'GET /api/documents/scene-summaries': [] });
    const save = vi.fn(async () => Promise.reject(new Error('disk full')));
    const cancelled = ports({ hasUnsavedEdits: () => true, confirm: vi.fn(() => false), saveOpenDocument: save });
    await runSceneSummaries(ROOT, FILE, cancelled.ports);
    expect(cancelled.ports.confirm).toHaveBeenCalledWith(UNSAVED_QUESTION);
    expect(calls).toEqual([]);
    expect(save).not.toHaveBeenCalled();

    // The run does not depend on the save succeeding.
    const saved = ports({ hasUnsavedEdits: () => true, saveOpenDocument: save });
    await runSceneSummaries(ROOT, FILE, saved.ports);
    expect(save).toHaveBeenCalledOnce();
    expect(stores(calls)).toHaveLength(3);
  });
});
