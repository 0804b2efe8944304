import { describe, expect, it } from 'vitest';
import { parsePrices, priceTextsOf, takesPrices } from './modelPrices';

describe('typed model prices', () => {
  it.each([
    ['a direct provider', { id: 'openai', base_url: 'https://api.openai.com/v1' }, true],
    ['OpenRouter, which has its own catalogue', { id: 'openrouter', base_url: 'https://openrouter.ai/api/v1' }, false],
    ['a provider on this machine', { id: 'ollama', base_url: 'http://localhost:11434/v1' }, false],
    ['a loopback address with a user', { id: 'lm', base_url: 'http://me@127.0.0.1:1234/v1' }, false],
  ])('%s takes prices: %s', (_name, provider, takes) => {
    expect(takesPrices(provider)).toBe(takes);
  });

  it.each([
    ['both blank is no price', { 'gpt-4o': { input: ' ', output: '' } }, {}, null],
    ['amounts, a dollar sign allowed', { 'gpt-4o': { input: '$2.50', output: '10' } }, { 'gpt-4o': { input: 2.5, output: 10 } }, null],
    ['free is a price', { m: { input: '0', output: '0' } }, { m: { input: 0, output: 0 } }, null],
  ])('%s', (_name, texts, prices, problem) => {
    expect(parsePrices(texts, 'OpenAI')).toEqual({ prices, problem });
  });

  it.each([
    ['one box blank', { input: '2', output: '' }],
    ['a negative amount', { input: '-1', output: '2' }],
    ['words', { input: 'two', output: '2' }],
  ])('names the model when a price is not an amount: %s', (_name, text) => {
    expect(parsePrices({ 'gpt-4o': text }, 'OpenAI').problem).toBe(
      'The prices of gpt-4o (OpenAI) must be two amounts in dollars per million tokens, such as 2.50 and 10.',
    );
  });

  it('shows stored prices as text, and none for a provider without them', () => {
    expect(
      priceTextsOf([
        { id: 'openai', label: 'OpenAI', base_url: '', models: ['gpt-4o'], model_prices: { 'gpt-4o': { input: 2.5, output: 10 } } },
        { id: 'groq', label: 'Groq', base_url: '', models: [] },
      ]),
    ).toEqual({ openai: { 'gpt-4o': { input: '2.5', output: '10' } }, groq: {} });
  });
});
