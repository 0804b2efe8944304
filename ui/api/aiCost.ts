/**
 * What the last AI action cost, as its reply's `usage` reported it. The request client publishes
 * it for every request that names its action (`costLabel`), so no feature can forget to show it;
 * the chat panels show theirs beside each reply instead.
 */
import { createStore, useStore } from './store';

/** What the backend reports about the provider calls of one request; `cost_usd` is null when the price is unknown. */
export interface ReplyUsage {
  prompt_tokens?: number;
  completion_tokens?: number;
  cost_usd?: number | null;
}

export interface ActionCost {
  label: string;
  usage: ReplyUsage;
  /** Counts up with each action, so the same figures twice still show again. */
  serial: number;
}

const lastCost = createStore<ActionCost | null>(null);
let serial = 0;

/** Shows what an action cost ("Advisor pass"). */
export function publishCost(label: string, usage: ReplyUsage): void {
  lastCost.set({ label, usage, serial: ++serial });
}

/** The `usage` object of a reply, when it has one. */
export function usageOf(payload: unknown): ReplyUsage | null {
  if (!payload || typeof payload !== 'object' || !('usage' in payload)) return null;
  const usage = (payload as { usage: unknown }).usage;
  return usage && typeof usage === 'object' ? (usage as ReplyUsage) : null;
}

export function useLastCost(): ActionCost | null {
  return useStore(lastCost);
}

export function clearLastCost(): void {
  lastCost.set(null);
}

/** Sums the usage of several replies; the cost is unknown once any part's is. */
export function addUsage(total: ReplyUsage | null, more: ReplyUsage | null): ReplyUsage | null {
  if (!more) return total;
  if (!total) return { ...more };
  const price = (u: ReplyUsage) => (typeof u.cost_usd === 'number' ? u.cost_usd : null);
  const a = price(total);
  const b = price(more);
  return {
    prompt_tokens: (total.prompt_tokens ?? 0) + (more.prompt_tokens ?? 0),
    completion_tokens: (total.completion_tokens ?? 0) + (more.completion_tokens ?? 0),
    cost_usd: a !== null && b !== null ? a + b : null,
  };
}
