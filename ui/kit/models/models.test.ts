import { describe, expect, it } from 'vitest';
import {
  contentModeAllows,
  defaultModelHidden,
  pickerGroups,
  priceSuffix,
  priceText,
  tierAllows,
  tierPosition,
  textOnlyAllows,
  toggleStar,
  visibleModels,
  type ModelInfo,
} from './models';

function model(id: string, over: Partial<ModelInfo> = {}): ModelInfo {
  return { id, name: id, is_free: false, cost_input_per_million: 0, output_modalities: ['text'], is_moderated: false, ...over };
}

describe('cost tiers', () => {
  it.each([
    ['free', model('a', { is_free: true, cost_input_per_million: 5 }), true],
    ['free', model('a', { is_free: false, cost_input_per_million: 0 }), false],
    ['budget', model('a', { cost_input_per_million: 1 }), true],
    ['budget', model('a', { cost_input_per_million: 1.01 }), false],
    ['budget', model('a', { is_free: true, cost_input_per_million: 3 }), false],
    ['standard', model('a', { cost_input_per_million: 15 }), true],
    ['standard', model('a', { cost_input_per_million: 15.01 }), false],
    ['premium', model('a', { cost_input_per_million: 500 }), true],
    ['luxury', model('a', { cost_input_per_million: 500 }), true],
  ])('tier %s with %o passes: %s', (tier, m, passes) => {
    expect(tierAllows(m, tier)).toBe(passes);
  });

  it('places known tiers on the slider and unknown ones nowhere', () => {
    expect(['free', 'budget', 'standard', 'premium', 'luxury'].map(tierPosition)).toEqual([0, 1, 2, 3, -1]);
  });
});

describe('text-only rule', () => {
  it.each([
    [['text'], true, true],
    [[], true, true],
    [['text', 'image'], true, false],
    [['audio'], true, false],
    [['text', 'image'], false, true],
  ])('outputs %o with filter %s passes: %s', (modalities, on, passes) => {
    expect(textOnlyAllows(model('a', { output_modalities: modalities }), on)).toBe(passes);
  });
});

describe('content-mode rule', () => {
  it.each([
    ['general', 'openai/gpt-4o-mini', true, true],
    ['mature', 'openai/gpt-4o-mini', false, false],
    ['mature', 'anthropic/claude-3.5-sonnet', false, false],
    ['mature', 'google/gemma-2-9b-it:free', false, false],
    ['mature', 'cohere/command-r', false, false],
    ['mature', 'deepseek/deepseek-chat', true, false],
    ['mature', 'deepseek/deepseek-chat', false, true],
    ['mature', 'OpenAI/gpt-4o', false, true],
    ['explicit', 'deepseek/deepseek-chat', true, true],
    ['explicit', 'ai21/jamba', false, true],
    ['explicit', 'sao10k/l3-euryale', false, true],
    ['explicit', 'openai/gpt-4o-mini', false, false],
    ['explicit', 'glm/glm-4.6', false, false],
    ['explicit', 'Deepseek/deepseek-chat', false, false],
    ['explicit', 'my-deepseek/x', false, false],
    ['other', 'openai/gpt-4o-mini', true, true],
  ])('%s allows %s (moderated %s): %s', (mode, id, moderated, allowed) => {
    expect(contentModeAllows({ id, is_moderated: moderated }, mode)).toBe(allowed);
  });
});

describe('visible models and picker groups', () => {
  const list = [
    model('openai/gpt-4o-mini', { cost_input_per_million: 0.15 }),
    model('deepseek/deepseek-chat', { cost_input_per_million: 0.14, is_moderated: true }),
    model('google/gemma-2-9b-it:free', { is_free: true }),
    model('x-ai/grok-vision', { cost_input_per_million: 5, output_modalities: ['text', 'image'] }),
    model('anthropic/claude-3.5-sonnet', { cost_input_per_million: 3 }),
  ];

  it('applies all three rules and keeps the list order', () => {
    const ids = (costTier: string, textOnly: boolean, contentMode: string) =>
      visibleModels(list, { costTier, textOnly, contentMode }).map((m) => m.id);
    expect(ids('budget', true, 'general')).toEqual([
      'openai/gpt-4o-mini',
      'deepseek/deepseek-chat',
      'google/gemma-2-9b-it:free',
    ]);
    expect(ids('standard', false, 'explicit')).toEqual(['deepseek/deepseek-chat', 'x-ai/grok-vision']);
    expect(ids('premium', true, 'mature')).toEqual([]);
  });

  it('lists staff picks and favourites present in the list whatever the filters', () => {
    const groups = pickerGroups(list, ['x-ai/grok-vision', 'gone/model', 'openai/gpt-4o-mini'], {
      costTier: 'free',
      textOnly: true,
      contentMode: 'general',
    });
    expect(groups.picks.map((p) => [p.model.id, p.note])).toEqual([
      ['anthropic/claude-3.5-sonnet', 'Best for prose quality'],
      ['deepseek/deepseek-chat', 'Best budget option'],
      ['openai/gpt-4o-mini', 'Fast, capable, low cost'],
      ['google/gemma-2-9b-it:free', 'Best free option'],
    ]);
    expect(groups.favourites.map((m) => m.id)).toEqual(['x-ai/grok-vision', 'openai/gpt-4o-mini']);
    expect(groups.visible.map((m) => m.id)).toEqual(['google/gemma-2-9b-it:free']);
  });

  it('warns only for a set default model that a non-empty list hides', () => {
    const visible = visibleModels(list, { costTier: 'free', textOnly: true, contentMode: 'general' });
    expect(defaultModelHidden('openai/gpt-4o-mini', list, visible)).toBe(true);
    expect(defaultModelHidden('google/gemma-2-9b-it:free', list, visible)).toBe(false);
    expect(defaultModelHidden('', list, visible)).toBe(false);
    expect(defaultModelHidden('typed/by-hand', [], [])).toBe(false);
  });
});

describe('price texts and favourites', () => {
  it.each([
    [model('a', { is_free: true, cost_input_per_million: 2 }), 'free', ' (free)'],
    [model('a', { cost_input_per_million: 0.14 }), '$0.14/M', ' ($0.14/M)'],
    [model('a', { cost_input_per_million: 15 }), '$15.00/M', ' ($15.00/M)'],
    [model('a', { cost_input_per_million: 0.125 }), '$0.13/M', ' ($0.13/M)'],
  ])('%o reads %s / %s', (m, picker, suffix) => {
    expect(priceText(m)).toBe(picker);
    expect(priceSuffix(m)).toBe(suffix);
  });

  it('starring toggles and appends at the end', () => {
    const once = toggleStar(['a', 'b'], 'a');
    expect(once).toEqual(['b']);
    expect(toggleStar(once, 'a')).toEqual(['b', 'a']);
  });
});
