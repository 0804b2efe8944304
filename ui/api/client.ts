/**
 * The one request client. It knows the backend's address, sends the session token, and turns
 * every failure into the text an author sees:
 *   a failed reply's `detail`, else the operation's fallback text, else (no reply at all) its
 *   unreachable text.
 */
import { publishCost, usageOf } from './aiCost';
import { sessionToken } from './session';

/** The backend's address: fixed inside the host, the serving origin in browser mode. */
export function backendBase(): string {
  const { protocol, origin, port } = window.location;
  if (protocol === 'tessaly:' || protocol === 'file:' || port === '5173') return 'http://localhost:8000';
  return origin;
}

/** A fallback text, or a template of the HTTP status ("Load failed ({S})"). */
export type FallbackText = string | ((status: number) => string);

export interface FailureTexts {
  /** Shown for a failed reply without `detail` (or whose body is not JSON). */
  fallback: FallbackText;
  /** Shown when no reply came at all. Omit it to show the fallback text and `noAnswerText`. */
  unreachable?: string;
}

/**
 * Said when no reply came at all. The engine's own network error says nothing of what failed, and
 * differs by engine ("Failed to fetch" in Chromium, "Load failed" in WebKit).
 */
export const noAnswerText = 'The Tessaly backend did not answer.';

function unreachableText(texts: FailureTexts): string {
  if (texts.unreachable) return texts.unreachable;
  const operation = fallbackFor(texts, 0);
  if (!operation) return noAnswerText;
  return `${operation}${/[.!?]$/.test(operation) ? '' : '.'} ${noAnswerText}`;
}

/**
 * A failed operation; `message` is the text to show. `status` is absent when nothing answered;
 * `payload` is the failed reply's parsed body (a 409 names what is on disk, say).
 */
export class ApiFailure extends Error {
  constructor(
    message: string,
    readonly status?: number,
    readonly payload?: unknown,
  ) {
    super(message);
    this.name = 'ApiFailure';
  }
}

export type Query = Record<string, string | number | boolean | null | undefined>;

export interface RequestOptions {
  query?: Query;
  body?: unknown;
  signal?: AbortSignal;
  /** Client time limit in milliseconds. */
  timeoutMs?: number;
  /** Read the body as JSON before looking at the status: an unreadable body fails with the JSON reader's own message. */
  strictJson?: boolean;
  /**
   * A paid AI call past the author's budget (402): 'ask' (the default) asks whether to spend more
   * and sends the request again with `confirm_spend`; 'fail' throws, for a run that must stop there.
   */
  overBudget?: 'ask' | 'fail';
  /** The AI action this request is ("Advisor pass"): its reply's `usage` is shown as what it cost. */
  costLabel?: string;
}

/** Asks the author whether to spend past a budget; replaced in tests. */
export const budgetQuestion = {
  ask: (detail: string): boolean => window.confirm(`${detail}\n\nSpend on this request anyway?`),
};

function urlFor(path: string, query?: Query): string {
  const url = new URL(path, backendBase());
  for (const [key, value] of Object.entries(query ?? {})) {
    if (value !== undefined && value !== null) url.searchParams.set(key, String(value));
  }
  return url.toString();
}

function fallbackFor(texts: FailureTexts, status: number): string {
  return typeof texts.fallback === 'function' ? texts.fallback(status) : texts.fallback;
}

async function readJson(response: Response): Promise<unknown> {
  const text = await response.text();
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

async function readJsonStrictly(response: Response): Promise<unknown> {
  const text = await response.text();
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new ApiFailure(error instanceof Error ? error.message : String(error), response.status);
  }
}

function withTimeout(signal: AbortSignal | undefined, timeoutMs: number | undefined) {
  if (!timeoutMs) return signal;
  const timeout = AbortSignal.timeout(timeoutMs);
  return signal ? AbortSignal.any([signal, timeout]) : timeout;
}

/**
 * Sends one request and returns the parsed JSON reply. Throws ApiFailure with the text to show.
 * An abort through `signal` rethrows the AbortError untouched so callers can ignore it.
 */
export async function request<T>(
  method: 'GET' | 'POST' | 'PUT' | 'DELETE',
  path: string,
  texts: FailureTexts,
  options: RequestOptions = {},
): Promise<T> {
  const headers: Record<string, string> = {};
  const token = await sessionToken();
  if (token) headers.Authorization = `Bearer ${token}`;
  if (options.body !== undefined) headers['Content-Type'] = 'application/json';

  let response: Response;
  try {
    response = await fetch(urlFor(path, options.query), {
      method,
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
      signal: withTimeout(options.signal, options.timeoutMs),
    });
  } catch (error) {
    if (options.signal?.aborted) throw error;
    throw new ApiFailure(unreachableText(texts));
  }

  const payload = options.strictJson ? await readJsonStrictly(response) : await readJson(response).catch(() => undefined);
  if (!response.ok) {
    const detail =
      payload && typeof payload === 'object' && 'detail' in payload ? (payload as { detail: unknown }).detail : undefined;
    const message = typeof detail === 'string' && detail ? detail : fallbackFor(texts, response.status);
    if (response.status === 402 && options.overBudget !== 'fail' && isPlainObject(options.body) && budgetQuestion.ask(message)) {
      return request<T>(method, path, texts, { ...options, body: { ...options.body, confirm_spend: true }, overBudget: 'fail' });
    }
    throw new ApiFailure(message, response.status, payload);
  }
  const usage = options.costLabel ? usageOf(payload) : null;
  if (options.costLabel && usage) publishCost(options.costLabel, usage);
  return payload as T;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export const api = {
  get: <T>(path: string, texts: FailureTexts, query?: Query, options: Omit<RequestOptions, 'query'> = {}) =>
    request<T>('GET', path, texts, { ...options, query }),
  del: <T = unknown>(path: string, texts: FailureTexts, query?: Query, options: Omit<RequestOptions, 'query'> = {}) =>
    request<T>('DELETE', path, texts, { ...options, query }),
  post: <T = unknown>(path: string, body: unknown, texts: FailureTexts, options: Omit<RequestOptions, 'body'> = {}) =>
    request<T>('POST', path, texts, { ...options, body }),
  put: <T = unknown>(path: string, body: unknown, texts: FailureTexts, options: Omit<RequestOptions, 'body'> = {}) =>
    request<T>('PUT', path, texts, { ...options, body }),
};

/** The text to show for any error thrown by the client (or anything else). */
export function failureText(error: unknown, otherwise = 'An unexpected error occurred.'): string {
  if (error instanceof ApiFailure) return error.message;
  if (error instanceof Error && error.message) return error.message;
  return otherwise;
}

/** True for a request that the caller aborted on purpose. */
export function isAbort(error: unknown): boolean {
  return error instanceof DOMException && error.name === 'AbortError';
}
