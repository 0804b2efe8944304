/** Texts the chat panels share: the model's short name while waiting and what a reply cost. */
/** A chat message as the backend receives it. */
export interface ChatMessage {
  role: 'user' | 'assistant';
  content: string;
}

import type { ReplyUsage } from '../../api/aiCost';

export type { ReplyUsage };

/** The last "/"-separated part of a model id ("openai/gpt-4o" reads "gpt-4o"). */
export function modelShortName(modelId: string): string {
  return modelId.slice(modelId.lastIndexOf('/') + 1);
}

/** The waiting line: the model's short name and " thinking...", or "Thinking..." without a model. */
export function thinkingText(modelId: string | null): string {
  const name = modelId ? modelShortName(modelId) : '';
  return name ? `${name} thinking...` : 'Thinking...';
}

const count = (n: number) => n.toLocaleString();

function dollars(cost: number): string {
  if (cost === 0) return '$0.00';
  if (cost < 0.01) return `~$${cost.toPrecision(2)}`;
  return `~$${cost.toFixed(cost < 1 ? 3 : 2)}`;
}

function whole(n: unknown): number {
  return typeof n === 'number' && Number.isFinite(n) && n > 0 ? Math.round(n) : 0;
}

/**
 * The quiet line beside a reply: tokens in and out and the estimated cost ("1,200 + 80 tokens ·
 * ~$0.0031"); only the tokens when the price is unknown; null when the provider reported no usage.
 */
export function replyCostText(usage: ReplyUsage | null | undefined): string | null {
  if (!usage) return null;
  const prompt = whole(usage.prompt_tokens);
  const completion = whole(usage.completion_tokens);
  if (prompt + completion === 0) return null;
  const tokens = `${count(prompt)} + ${count(completion)} tokens`;
  const cost = usage.cost_usd;
  return typeof cost === 'number' && Number.isFinite(cost) && cost >= 0 ? `${tokens} · ${dollars(cost)}` : tokens;
}

/** An estimate as the author reads it: "about $0.42 with gpt-4o", or "price unknown" without a catalogue price. */
export function estimateText(estimate: { model: string; cost_usd: number | null }): string {
  const name = modelShortName(estimate.model);
  if (typeof estimate.cost_usd !== 'number') return `price unknown for ${name}`;
  const cost = estimate.cost_usd;
  if (cost > 0 && cost < 0.01) return `under $0.01 with ${name}`;
  return `about $${cost.toFixed(2)} with ${name}`;
}
