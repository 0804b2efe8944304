/** AI provider configuration as the settings record carries it, and the providers filter. */

/** A model's price in US dollars per million tokens. */
export interface ModelPrice {
  input: number;
  output: number;
}

export interface ProviderConfig {
  id: string;
  label: string;
  base_url: string;
  models: string[];
  /** Prices typed for models the catalogue has none for, by model name. */
  model_prices?: Record<string, ModelPrice>;
  /** Read: the masked form of the stored key, never the key. */
  api_key?: string;
  api_key_set?: boolean;
}

/** One entry of the curated catalogue (GET /api/settings/providers/catalog). */
export interface RecommendedModel {
  id: string;
  name: string;
  note: string;
  provider: string;
  strengths: string[];
  tier: string;
}

/** The grouped chips of the providers filter. */
export const providerGroups: { key: string; label: string; ids: string[] }[] = [
  {
    key: 'us',
    label: 'US Providers',
    ids: [
      'openrouter',
      'openai',
      'anthropic',
      'google',
      'mistral',
      'groq',
      'xai',
      'together',
      'fireworks',
      'deepinfra',
      'perplexity',
    ],
  },
  {
    key: 'cn',
    label: 'Chinese Providers',
    ids: ['deepseek', 'glm', 'qwen', 'moonshot', 'minimax', 'baichuan', 'stepfun', 'siliconflow', 'mimo'],
  },
  { key: 'local', label: 'Local', ids: ['lmstudio', 'ollama'] },
];

/** The single-provider chips, in display order. */
export const singleProviderChips = [
  'openrouter',
  'openai',
  'anthropic',
  'deepseek',
  'google',
  'glm',
  'qwen',
  'lmstudio',
  'ollama',
];

/** Every chip of the filter: "All", the groups, then one per provider (its label, else its id). */
export function providerChips(providers: Pick<ProviderConfig, 'id' | 'label'>[]): { key: string; label: string }[] {
  return [
    { key: 'all', label: 'All' },
    ...providerGroups.map(({ key, label }) => ({ key, label })),
    ...singleProviderChips.map((id) => ({ key: id, label: providers.find((p) => p.id === id)?.label || id })),
  ];
}

/** Whether a provider id passes the filter key. */
export function providerMatches(filterKey: string, providerId: string): boolean {
  if (filterKey === 'all') return true;
  const group = providerGroups.find((entry) => entry.key === filterKey);
  return group ? group.ids.includes(providerId) : providerId === filterKey;
}

/** Every "provider/model" over all providers and their models, in the providers' order. */
export function qualifiedModelSuggestions(providers: Pick<ProviderConfig, 'id' | 'models'>[]): string[] {
  return providers.flatMap((provider) => (provider.models ?? []).map((model) => `${provider.id}/${model}`));
}

/** A provider's model list as its field shows it. */
export function formatModelList(models: string[]): string {
  return models.join(', ');
}

/** The field's text as a model list: split at commas, trimmed, empty pieces dropped. */
export function parseModelList(text: string): string[] {
  return text
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

/** True when some provider with this id has a stored key. */
export function providerHasKey(providers: ProviderConfig[], id: string): boolean {
  return providers.some((provider) => provider.id === id && provider.api_key_set === true);
}
