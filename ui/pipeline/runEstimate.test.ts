import { describe, expect, it } from 'vitest';
import { estimateModels, phaseEstimateText, runTotalText } from './runEstimate';

describe('run estimate texts', () => {
  it.each([
    ['one model', [{ model: 'deepseek/deepseek-chat', cost_usd: 0.3 }], 0.42, 'about $0.42 with deepseek-chat'],
    [
      'two models, named once each',
      [
        { model: 'deepseek/deepseek-chat', cost_usd: 0.2 },
        { model: 'anthropic/claude-haiku', cost_usd: 0.2 },
        { model: 'deepseek/deepseek-chat', cost_usd: 0.02 },
      ],
      0.42,
      'about $0.42 with deepseek-chat + claude-haiku',
    ],
    ['an unpriced phase', [{ model: 'x/mystery', cost_usd: null }], null, 'price unknown for mystery'],
    ['a phase without a model', [{ model: null, cost_usd: null }], null, 'price unknown for no model set'],
  ])('%s', (_name, phases, total, text) => {
    expect(runTotalText({ phases, total: { cost_usd: total } })).toBe(text);
  });

  it('names each model once and says when a phase has none', () => {
    expect(estimateModels([{ model: 'a/x', cost_usd: 0 }, { model: 'b/x', cost_usd: 0 }])).toBe('x');
    expect(phaseEstimateText({ model: null, cost_usd: null })).toBe('no model set up for this phase');
    expect(phaseEstimateText({ model: 'ollama/llama3.1', cost_usd: 0 })).toBe('about $0.00 with llama3.1');
  });
});
