/**
 * Prices the author types in a direct provider's card, in US dollars per million tokens: used
 * for cost lines, the spend ledger and estimates where the catalogue has no price for the model.
 */
import type { ModelPrice, ProviderConfig } from './providers';

/** A model's two prices as typed. */
export interface PriceText {
  input: string;
  output: string;
}

/** Typed prices by provider id, then by model name. */
export type PriceTexts = Record<string, Record<string, PriceText>>;

const localHosts = ['localhost', '127.', '[::1]'];

/** Whether a card takes prices: a provider called directly and not on this machine (those cost nothing). */
export function takesPrices(provider: Pick<ProviderConfig, 'id' | 'base_url'>): boolean {
  if (provider.id === 'openrouter') return false;
  const host = provider.base_url.replace(/^[a-z]+:\/\//i, '').replace(/^[^@/]*@/, '');
  return !localHosts.some((local) => host.startsWith(local));
}

/** The stored prices as the card's boxes show them. */
export function priceTextsOf(providers: ProviderConfig[]): PriceTexts {
  const out: PriceTexts = {};
  for (const provider of providers) {
    const prices = provider.model_prices && typeof provider.model_prices === 'object' ? provider.model_prices : {};
    out[provider.id] = Object.fromEntries(
      Object.entries(prices).map(([model, price]) => [model, { input: String(price.input), output: String(price.output) }]),
    );
  }
  return out;
}

function amount(text: string): number | null {
  const trimmed = text.trim().replace(/^\$/, '');
  if (trimmed === '') return null;
  const value = Number(trimmed);
  return Number.isFinite(value) && value >= 0 ? value : NaN;
}

/**
 * A card's typed prices to send: a model with both boxes blank has none; `problem` names the first
 * model whose prices are not two amounts.
 */
export function parsePrices(texts: Record<string, PriceText> | undefined, providerLabel: string): { prices: Record<string, ModelPrice>; problem: string | null } {
  const prices: Record<string, ModelPrice> = {};
  for (const [model, text] of Object.entries(texts ?? {})) {
    const input = amount(text.input);
    const output = amount(text.output);
    if (input === null && output === null) continue;
    if (input === null || output === null || Number.isNaN(input) || Number.isNaN(output)) {
      return { prices, problem: `The prices of ${model} (${providerLabel}) must be two amounts in dollars per million tokens, such as 2.50 and 10.` };
    }
    prices[model] = { input, output };
  }
  return { prices, problem: null };
}
