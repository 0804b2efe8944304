/**
 * A scripted stand-in for the backend in component tests: routes "METHOD /path" to a handler and
 * records every request. Not used by the app.
 */
import { vi } from 'vitest';

export interface SentRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  body: unknown;
}

/** A handler's answer: a JSON body with 200, a [status, body] pair, or 'unreachable'. */
export type FakeReply = object | string | number | boolean | null;
export type FakeRoutes = Record<string, FakeReply | ((request: SentRequest) => FakeReply)>;

export function fakeBackend(routes: FakeRoutes) {
  const sent: SentRequest[] = [];
  const fetchMock = vi.fn(async (url: string, init: RequestInit = {}) => {
    const parsed = new URL(url);
    const request: SentRequest = {
      method: init.method ?? 'GET',
      path: parsed.pathname,
      query: parsed.searchParams,
      body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
    };
    sent.push(request);
    const route = routes[`${request.method} ${request.path}`];
    const reply = typeof route === 'function' ? route(request) : route;
    if (reply === 'unreachable' || reply === undefined) throw new TypeError('Failed to fetch');
    const [status, body] = Array.isArray(reply) && reply.length === 2 && typeof reply[0] === 'number' ? reply : [200, reply];
    return new Response(typeof body === 'string' ? body : JSON.stringify(body), { status: status as number });
  });
  vi.stubGlobal('fetch', fetchMock);
  return {
    sent,
    /** The requests sent to one "METHOD /path". */
    to: (key: string) => sent.filter((request) => `${request.method} ${request.path}` === key),
  };
}
