import { describe, expect, it } from 'vitest';
import {
  parseModelList,
  providerChips,
  providerMatches,
  qualifiedModelSuggestions,
  formatModelList,
} from './providers';
import {
  buildSaveBody,
  emptyForm,
  formatContentModes,
  formFromSettings,
  parseContentModes,
  parseIdLines,
  type SettingsForm,
} from './settingsForm';

describe('content-mode text', () => {
  it.each([
    [
      'skips lines without a colon, an id or modes',
      'vendor/model: mature, , explicit\nno colon here\n: general\nbare/id:  , \n',
      { 'vendor/model': ['mature', 'explicit'] },
    ],
    ['keeps a colon inside the model id', 'a/b:free: general, mature', { 'a/b:free': ['general', 'mature'] }],
    ['lets a later line replace an earlier one', 'a/b: general\n a/b : mature ', { 'a/b': ['mature'] }],
    ['reads an empty text as an empty map', '', {}],
  ])('%s', (_name, text, map) => {
    expect(parseContentModes(text)).toEqual(map);
  });

  it('formats a map back into text that parses to the same map', () => {
    const map = { 'anthropic/claude-3.5-sonnet': ['general', 'mature'], 'deepseek/deepseek-chat': ['explicit'] };
    const text = formatContentModes(map);
    expect(text).toBe('anthropic/claude-3.5-sonnet: general, mature\ndeepseek/deepseek-chat: explicit');
    expect(parseContentModes(text)).toEqual(map);
  });
});

describe('list fields', () => {
  it('reads id lines trimmed without empty lines', () => {
    expect(parseIdLines('  a/b \n\n   \nc/d\r\n')).toEqual(['a/b', 'c/d']);
  });

  it('reads a model list from commas and shows it joined', () => {
    expect(parseModelList(' gpt-4o, ,gpt-4o-mini ,')).toEqual(['gpt-4o', 'gpt-4o-mini']);
    expect(parseModelList('')).toEqual([]);
    expect(formatModelList(['gpt-4o', 'gpt-4o-mini'])).toBe('gpt-4o, gpt-4o-mini');
  });
});

describe('providers filter', () => {
  it.each([
    ['all', 'anything', true],
    ['local', 'ollama', true],
    ['local', 'lmstudio', true],
    ['local', 'openai', false],
    ['us', 'perplexity', true],
    ['us', 'deepseek', false],
    ['cn', 'mimo', true],
    ['qwen', 'qwen', true],
    ['qwen', 'glm', false],
    ['custom', 'custom', true],
  ])('key %s lets %s through: %s', (key, id, passes) => {
    expect(providerMatches(key, id)).toBe(passes);
  });

  it('offers All, the groups, then nine providers by label or id', () => {
    const chips = providerChips([{ id: 'qwen', label: 'Qwen (DashScope)' }, { id: 'openai', label: '' }]);
    expect(chips.map((c) => c.label)).toEqual([
      'All',
      'US Providers',
      'Chinese Providers',
      'Local',
      'openrouter',
      'openai',
      'anthropic',
      'deepseek',
      'google',
      'glm',
      'Qwen (DashScope)',
      'lmstudio',
      'ollama',
    ]);
    expect(chips[10].key).toBe('qwen');
  });

  it('suggests qualified ids in the providers order', () => {
    expect(
      qualifiedModelSuggestions([
        { id: 'glm', models: ['glm-4.6'] },
        { id: 'empty', models: [] },
        { id: 'mimo', models: ['mimo-7b', 'mimo-vl'] },
      ]),
    ).toEqual(['glm/glm-4.6', 'mimo/mimo-7b', 'mimo/mimo-vl']);
  });
});

describe('loading and saving the form', () => {
  it('fills defaults for absent members and night owl only at exactly 4', () => {
    const form = formFromSettings({ day_rollover_hour: 2, model_content_modes: { 'a/b': ['mature'] } });
    expect(form).toMatchObject({ costTier: 'standard', textOnly: true, contentMode: 'general', skillLevel: 'novice' });
    expect(form.nightOwl).toBe(false);
    expect(form.contentModesText).toBe('a/b: mature');
    expect(buildSaveBody(form, '', {}).day_rollover_hour).toBe(0);
    expect(formFromSettings({ day_rollover_hour: 4 }).nightOwl).toBe(true);
  });

  it("carries the author's details both ways", () => {
    const form = formFromSettings({ author_name: 'Ada Quill', pen_name: 'A. Q. Marsh', author_contact: '1 Harbour Row\nada@example.com' });
    expect(form).toMatchObject({ authorName: 'Ada Quill', penName: 'A. Q. Marsh', authorContact: '1 Harbour Row\nada@example.com' });
    expect(buildSaveBody({ ...form, penName: '' }, '', {})).toMatchObject({
      author_name: 'Ada Quill',
      pen_name: '',
      author_contact: '1 Harbour Row\nada@example.com',
    });
    expect(formFromSettings({ author_name: 7 as unknown as string }).authorName).toBe('');
  });

  const form: SettingsForm = {
    ...emptyForm,
    allowlistText: 'a/b\n\n  c/d  ',
    contentModesText: 'x/y: mature, , explicit\nnope',
    vaultRoot: '  /home/me/Books  ',
    nightOwl: true,
    writerModel: ' glm/glm-4.6 ',
    providers: [
      { id: 'openai', label: 'OpenAI', base_url: 'https://api.openai.com/v1', models: ['gpt-4o'], api_key: '••••1234', api_key_set: true },
      { id: 'ollama', label: 'Ollama', base_url: 'http://localhost:11434/v1', models: [] },
    ],
    priceTexts: { openai: { 'gpt-4o': { input: '2.5', output: ' 10 ' } } },
  };

  it('builds the write: parsed lists, trimmed folder, untrimmed pipeline models, keys only as typed', () => {
    const body = buildSaveBody(form, '   ', { ollama: ' sk-local ' });
    expect(body).toMatchObject({
      model_allowlist: ['a/b', 'c/d'],
      model_blocklist: [],
      model_content_modes: { 'x/y': ['mature', 'explicit'] },
      vault_root: '/home/me/Books',
      day_rollover_hour: 4,
      writer_model: ' glm/glm-4.6 ',
    });
    expect(body).not.toHaveProperty('openrouter_api_key');
    expect(body.providers).toEqual([
      {
        id: 'openai',
        label: 'OpenAI',
        base_url: 'https://api.openai.com/v1',
        models: ['gpt-4o'],
        model_prices: { 'gpt-4o': { input: 2.5, output: 10 } },
        api_key: '',
      },
      { id: 'ollama', label: 'Ollama', base_url: 'http://localhost:11434/v1', models: [], model_prices: {}, api_key: 'sk-local' },
    ]);
    expect(JSON.stringify(body)).not.toContain('••••');
    expect(buildSaveBody(form, ' sk-or-v1-abc ', {}).openrouter_api_key).toBe('sk-or-v1-abc');
  });
});
