import { describe, expect, it } from 'vitest';
import { estimateText, modelShortName, replyCostText, thinkingText } from './chatText';

describe('the waiting line', () => {
  it.each([
    ['openai/gpt-4o', 'gpt-4o thinking...'],
    ['openrouter/anthropic/claude-3.5', 'claude-3.5 thinking...'],
    ['llama3', 'llama3 thinking...'],
    [null, 'Thinking...'],
    ['', 'Thinking...'],
    ['ollama/', 'Thinking...'],
  ])('%s reads "%s"', (model, text) => expect(thinkingText(model)).toBe(text));

  it('names a model by its last part', () => expect(modelShortName('a/b/c')).toBe('c'));
});

describe('what a reply cost', () => {
  const n = (value: number) => value.toLocaleString();
  it.each([
    ['no usage', undefined, null],
    ['no tokens', { prompt_tokens: 0, completion_tokens: 0, cost_usd: 0 }, null],
    ['an unknown price', { prompt_tokens: 1200, completion_tokens: 80, cost_usd: null }, `${n(1200)} + 80 tokens`],
    ['a local model', { prompt_tokens: 1200, completion_tokens: 80, cost_usd: 0 }, `${n(1200)} + 80 tokens · $0.00`],
    ['a fraction of a cent', { prompt_tokens: 1200, completion_tokens: 80, cost_usd: 0.0031 }, `${n(1200)} + 80 tokens · ~$0.0031`],
    ['cents', { prompt_tokens: 90000, completion_tokens: 2000, cost_usd: 0.2745 }, `${n(90000)} + ${n(2000)} tokens · ~$0.275`],
    ['dollars', { prompt_tokens: 900000, completion_tokens: 2000, cost_usd: 2.5 }, `${n(900000)} + ${n(2000)} tokens · ~$2.50`],
    ['nonsense numbers', { prompt_tokens: -5, completion_tokens: Number.NaN, cost_usd: -1 }, null],
  ])('%s', (_name, usage, text) => expect(replyCostText(usage)).toBe(text));
});

describe('estimateText', () => {
  it.each([
    ['a priced model', { model: 'openai/gpt-4o', cost_usd: 0.4242 }, 'about $0.42 with gpt-4o'],
    ['a few tenths of a cent', { model: 'openai/gpt-4o', cost_usd: 0.003 }, 'under $0.01 with gpt-4o'],
    ['a model on this machine', { model: 'ollama/llama3.1', cost_usd: 0 }, 'about $0.00 with llama3.1'],
    ['no catalogue price', { model: 'glm/glm-4', cost_usd: null }, 'price unknown for glm-4'],
  ])('%s', (_name, estimate, text) => expect(estimateText(estimate)).toBe(text));
});
