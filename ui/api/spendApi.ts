/**
 * What the author's AI calls cost, from the backend's spend ledgers: a book's month and last 30
 * days (by feature and by model), and the month across the recent books.
 */
import type { ReplyUsage } from './aiCost';
import { api } from './client';

export interface SpendTotal {
  calls: number;
  prompt_tokens: number;
  completion_tokens: number;
  cost_usd: number;
  /** Calls whose price was unknown (not in `cost_usd`). */
  unpriced_calls: number;
}

export interface BookSpend {
  month: SpendTotal;
  last_30_days: SpendTotal;
  by_feature: Record<string, SpendTotal>;
  by_model: Record<string, SpendTotal>;
  budget_usd: number | null;
  /** With `since`: the calls made since then. */
  since?: { total: SpendTotal; by_feature: Record<string, SpendTotal> };
}

export interface TotalSpend {
  month: SpendTotal;
  books: { root_path: string; title: string; month: SpendTotal }[];
  budget_usd: number | null;
}

export function bookSpend(projectPath: string, since?: string) {
  return api.get<BookSpend>('/api/ai/spend', { fallback: 'Could not load AI spend.' }, { project_path: projectPath, since });
}

export function totalSpend() {
  return api.get<TotalSpend>('/api/ai/spend-total', { fallback: 'Could not load AI spend.' });
}

/** A total read as one action's usage, for the shared cost line (the price is unknown when any call's was). */
export function totalAsUsage(total: SpendTotal): ReplyUsage {
  return {
    prompt_tokens: total.prompt_tokens,
    completion_tokens: total.completion_tokens,
    cost_usd: total.unpriced_calls > 0 ? null : total.cost_usd,
  };
}

/** "$1.23", with "+ unpriced calls" when some calls had no known price. */
export function spendText(total: SpendTotal): string {
  const amount = `$${total.cost_usd.toFixed(2)}`;
  return total.unpriced_calls > 0 ? `${amount} + ${total.unpriced_calls} unpriced call${total.unpriced_calls === 1 ? '' : 's'}` : amount;
}

/** The pipeline's features are "pipeline:<phase>". */
export function pipelineSpend(byFeature: Record<string, SpendTotal>): SpendTotal {
  const total: SpendTotal = { calls: 0, prompt_tokens: 0, completion_tokens: 0, cost_usd: 0, unpriced_calls: 0 };
  for (const [feature, sum] of Object.entries(byFeature)) {
    if (!feature.startsWith('pipeline:')) continue;
    total.calls += sum.calls;
    total.prompt_tokens += sum.prompt_tokens;
    total.completion_tokens += sum.completion_tokens;
    total.cost_usd += sum.cost_usd;
    total.unpriced_calls += sum.unpriced_calls;
  }
  return total;
}

/** A budget typed by the author: a blank box is no budget, anything but an amount of dollars is 'invalid'. */
export function parseBudget(text: string): number | null | 'invalid' {
  const trimmed = text.trim().replace(/^\$/, '');
  if (trimmed === '') return null;
  const amount = Number(trimmed);
  return Number.isFinite(amount) && amount >= 0 ? amount : 'invalid';
}

/** The text box's value for a stored budget. */
export function budgetText(amount: number | null | undefined): string {
  return typeof amount === 'number' ? String(amount) : '';
}

/** `count` requests sending `prompt_chars` characters each, answered in about `reply_tokens` tokens. */
export interface PlannedCalls {
  count: number;
  prompt_chars: number;
  reply_tokens: number;
}

export interface CostEstimate {
  model: string;
  calls: number;
  prompt_tokens: number;
  completion_tokens: number;
  cost_usd: number | null;
  local: boolean;
}

/** What the planned calls would cost with the model (null: the global default). */
export function estimateCost(model: string | null, calls: PlannedCalls[], signal?: AbortSignal) {
  return api.post<CostEstimate>('/api/ai/estimate', { model, calls }, { fallback: 'Could not estimate the cost.' }, { signal });
}
