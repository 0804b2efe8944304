// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiFailure, api, budgetQuestion } from './client';

function reply(status: number, body: string) {
  return vi.fn(async () => new Response(body, { status }));
}

const texts = { fallback: 'Failed to load chapter.', unreachable: 'Could not load chapter.' };

describe('request failures', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['detail of a failed reply', reply(404, '{"detail":"Chapter not found."}'), 'Chapter not found.', 404],
    ['fallback without detail', reply(500, '{}'), 'Failed to load chapter.', 500],
    ['fallback for a body that is not JSON', reply(502, '<html>'), 'Failed to load chapter.', 502],
    ['fallback for an empty detail', reply(400, '{"detail":""}'), 'Failed to load chapter.', 400],
  ])('%s', async (_name, fetchMock, message, status) => {
    vi.stubGlobal('fetch', fetchMock);
    const failure = (await api.get('/api/documents/chapter', texts).catch((e) => e)) as ApiFailure;
    expect(failure).toBeInstanceOf(ApiFailure);
    expect(failure.message).toBe(message);
    expect(failure.status).toBe(status);
  });

  it('uses the unreachable text when nothing answers', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))));
    await expect(api.get('/api/x', texts)).rejects.toThrow('Could not load chapter.');
    // Never the engine's own words ("Failed to fetch", "Load failed"): the operation's, then ours.
    await expect(api.get('/api/x', { fallback: 'Failed to load outline.' })).rejects.toThrow(
      'Failed to load outline. The Tessaly backend did not answer.',
    );
    await expect(api.get('/api/x', { fallback: '' })).rejects.toThrow(/^The Tessaly backend did not answer\.$/);
  });

  it('fills a status template', async () => {
    vi.stubGlobal('fetch', reply(503, 'oops'));
    await expect(api.get('/api/x', { fallback: (s) => `Load failed (${s})` })).rejects.toThrow('Load failed (503)');
  });

  it('sends JSON with the token from the address and returns the parsed reply', async () => {
    window.history.replaceState(null, '', '/?token=abc123');
    const fetchMock = vi.fn(async (_url: string, _init: RequestInit) => new Response('{"ok":true}', { status: 200 }));
    vi.stubGlobal('fetch', fetchMock);
    await expect(api.post('/api/documents/chapter', { a: 1 }, texts)).resolves.toEqual({ ok: true });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toMatch(/\/api\/documents\/chapter$/);
    expect(init.headers).toMatchObject({ Authorization: 'Bearer abc123', 'Content-Type': 'application/json' });
    expect(init.body).toBe('{"a":1}');
    expect(window.location.search).toBe('');
  });
});

describe('a budget that is reached', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const overBudget = () => new Response('{"detail":"This book has reached its monthly AI budget of $5.00."}', { status: 402 });

  it.each([
    ['asks, and sends again with the yes', true, 'ask' as const, 2, { ok: true }],
    ['asks, and a no fails with the reason', false, 'ask' as const, 1, 'monthly AI budget of $5.00'],
    ['never asks for a run that must stop', true, 'fail' as const, 1, 'monthly AI budget of $5.00'],
  ])('%s', async (_name, answer, overBudgetMode, calls, outcome) => {
    const fetchMock = vi.fn(async (_url: string, init: RequestInit) =>
      String(init.body).includes('confirm_spend') ? new Response('{"ok":true}', { status: 200 }) : overBudget(),
    );
    vi.stubGlobal('fetch', fetchMock);
    const ask = vi.spyOn(budgetQuestion, 'ask').mockReturnValue(answer);
    const result = api.post('/api/ai/editor-pass', { a: 1 }, texts, { overBudget: overBudgetMode });
    if (typeof outcome === 'string') await expect(result).rejects.toThrow(outcome);
    else await expect(result).resolves.toEqual(outcome);
    expect(fetchMock).toHaveBeenCalledTimes(calls);
    expect(ask).toHaveBeenCalledTimes(overBudgetMode === 'ask' ? 1 : 0);
    if (calls === 2) expect(JSON.parse(String(fetchMock.mock.calls[1][1].body))).toEqual({ a: 1, confirm_spend: true });
  });
});
