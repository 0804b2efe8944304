/** A scripted backend for the summary tests: routes by "METHOD /path", records every call. */
import { vi } from 'vitest';

export interface Call {
  method: string;
  path: string;
  query: Record<string, string>;
  body: any;
}

/** A reply: a JSON body (status 200), `{ status, body }`, or 'unreachable' for a network failure. */
export type Reply = unknown;
export type Handler = (call: Call) => Reply | Promise<Reply>;

export function status(code: number, body: unknown = {}) {
  return { __status: code, body };
}

export const unreachable = 'unreachable';

export function stubBackend(routes: Record<string, Handler | Reply>) {
  const calls: Call[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const parsed = new URL(url);
      const call: Call = {
        method: init.method ?? 'GET',
        path: parsed.pathname,
        query: Object.fromEntries(parsed.searchParams),
        body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
      };
      calls.push(call);
      const route = routes[`${call.method} ${call.path}`];
      if (route === undefined) return new Response('{"detail":"no route in test"}', { status: 599 });
      const reply = typeof route === 'function' ? await (route as Handler)(call) : route;
      if (reply === unreachable) throw new TypeError('Failed to fetch');
      if (reply && typeof reply === 'object' && '__status' in reply) {
        const { __status, body } = reply as { __status: number; body: unknown };
        return new Response(typeof body === 'string' ? body : JSON.stringify(body), { status: __status });
      }
      return new Response(JSON.stringify(reply ?? {}), { status: 200 });
    }),
  );
  return calls;
}

/** A promise with its resolver, to hold a reply until the test lets it go. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}
