/**
 * A scripted backend for tests: answers "METHOD /path" from a table through a stubbed fetch and
 * records every request in order. Only tests import it.
 */
import { vi } from 'vitest';

export interface SentRequest {
  method: string;
  path: string;
  query: Record<string, string>;
  /** Loosely typed: tests read members of the bodies they sent. */
  body: any;
}

/** A reply: a JSON body (status 200), `status(code, body)`, or `unreachable` for a network failure. */
export type Reply = unknown;
export type Handler = (request: SentRequest) => Reply | Promise<Reply>;
export type Routes = Record<string, Handler | Reply>;

/** A reply with this status; a string body is sent as it is (not as JSON). */
export function status(code: number, body: unknown = {}) {
  return { __status: code, body };
}

export const unreachable = 'unreachable';

/** Stubs fetch with `routes`; returns the list of requests sent, which grows as the test runs. */
export function stubBackend(routes: Routes): SentRequest[] {
  const sent: SentRequest[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((url: string, init: RequestInit = {}) => abortable(answer(url, init), init.signal)),
  );
  async function answer(url: string, init: RequestInit): Promise<Response> {
    const parsed = new URL(url);
    const request: SentRequest = {
      method: init.method ?? 'GET',
      path: parsed.pathname,
      query: Object.fromEntries(parsed.searchParams),
      body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
    };
    sent.push(request);
    const route = routes[`${request.method} ${request.path}`];
    // An unlisted route answers with an odd status, so a test that forgot one fails visibly.
    if (route === undefined) return new Response('{"detail":"no route in test"}', { status: 599 });
    const reply = typeof route === 'function' ? await (route as Handler)(request) : route;
    if (reply === unreachable) throw new TypeError('Failed to fetch');
    if (reply && typeof reply === 'object' && '__status' in reply) {
      const { __status, body } = reply as { __status: number; body: unknown };
      return new Response(typeof body === 'string' ? body : JSON.stringify(body), { status: __status });
    }
    return new Response(JSON.stringify(reply ?? {}), { status: 200 });
  }
  return sent;
}

/** Like the real fetch, a request fails with an AbortError once its signal aborts. */
function abortable(reply: Promise<Response>, signal: AbortSignal | null | undefined): Promise<Response> {
  if (!signal) return reply;
  return new Promise((resolve, reject) => {
    const abort = () => reject(new DOMException('The operation was aborted.', 'AbortError'));
    if (signal.aborted) return abort();
    signal.addEventListener('abort', abort, { once: true });
    reply.then(resolve, reject);
  });
}

/** The requests sent to one "METHOD /path". */
export function requestsTo(sent: SentRequest[], route: string): SentRequest[] {
  return sent.filter((request) => `${request.method} ${request.path}` === route);
}

/** A promise with its resolver, to hold a reply until the test lets it go. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}
