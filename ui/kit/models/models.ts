/**
 * The model catalogue as the backend lists it, and the three rules that narrow it: cost tier,
 * text-only output and content mode. The project settings reuse the content-mode rule and the
 * price texts.
 */

/** One element of GET /api/ai/models. */
export interface ModelInfo {
  id: string;
  name: string;
  is_free: boolean;
  cost_input_per_million: number;
  output_modalities: string[];
  is_moderated: boolean;
}

export type CostTier = 'free' | 'budget' | 'standard' | 'premium';
export type ContentMode = 'general' | 'mature' | 'explicit';

/** The cost tiers in slider order. */
export const costTiers: { value: CostTier; label: string }[] = [
  { value: 'free', label: 'Free Only' },
  { value: 'budget', label: 'Budget' },
  { value: 'standard', label: 'Standard' },
  { value: 'premium', label: 'Premium' },
];

/** The slider position of a tier, or -1 for a value outside the table. */
export function tierPosition(tier: string): number {
  return costTiers.findIndex((entry) => entry.value === tier);
}

/** Budget and standard look only at the price (limits inclusive); unknown tiers let all pass. */
export function tierAllows(model: ModelInfo, tier: string): boolean {
  switch (tier) {
    case 'free':
      return model.is_free === true;
    case 'budget':
      return model.cost_input_per_million <= 1;
    case 'standard':
      return model.cost_input_per_million <= 15;
    default:
      return true;
  }
}

/** With the filter on, only models whose every output is text (an empty list passes). */
export function textOnlyAllows(model: ModelInfo, textOnly: boolean): boolean {
  if (!textOnly) return true;
  return (model.output_modalities ?? []).every((modality) => modality === 'text');
}

export const moderatedPrefixes = ['openai/', 'anthropic/', 'google/', 'cohere/'];

export const permissivePrefixes = [
  'mistralai/',
  'deepseek/',
  'x-ai/',
  'meta-llama/',
  'qwen/',
  'nothingiisreal/',
  'nousresearch/',
  'cognitivecomputations/',
  'thedrummer/',
  'sao10k/',
  'anthracite-org/',
  'venice/',
  'eva-unit-01/',
  'microsoft/',
  '01-ai/',
  'liquid/',
  'ai21/',
];

/** Whether a model may serve a content mode (prefixes compared case-sensitively). */
export function contentModeAllows(model: Pick<ModelInfo, 'id' | 'is_moderated'>, mode: string): boolean {
  if (mode === 'mature') {
    return !model.is_moderated && !moderatedPrefixes.some((prefix) => model.id.startsWith(prefix));
  }
  if (mode === 'explicit') return permissivePrefixes.some((prefix) => model.id.startsWith(prefix));
  return true;
}

export interface ModelFilters {
  costTier: string;
  textOnly: boolean;
  contentMode: string;
}

/** The models that pass all three rules, in the list's order. */
export function visibleModels(models: ModelInfo[], filters: ModelFilters): ModelInfo[] {
  return models.filter(
    (model) =>
      tierAllows(model, filters.costTier) &&
      textOnlyAllows(model, filters.textOnly) &&
      contentModeAllows(model, filters.contentMode),
  );
}

function dollars(model: ModelInfo): string {
  return `$${Number(model.cost_input_per_million ?? 0).toFixed(2)}/M`;
}

/** The picker's price: "free" or "$0.14/M". */
export function priceText(model: ModelInfo): string {
  return model.is_free ? 'free' : dollars(model);
}

/** The price as it follows a name in the project settings: " (free)" or " ($0.14/M)". */
export function priceSuffix(model: ModelInfo): string {
  return ` (${priceText(model)})`;
}

/** Recommended models always listed at the top of the picker, with their notes. */
export const staffPicks: { id: string; note: string }[] = [
  { id: 'anthropic/claude-3.5-sonnet', note: 'Best for prose quality' },
  { id: 'anthropic/claude-3.5-haiku', note: 'Fast, quality, affordable' },
  { id: 'deepseek/deepseek-chat', note: 'Best budget option' },
  { id: 'openai/gpt-4o-mini', note: 'Fast, capable, low cost' },
  { id: 'google/gemma-2-9b-it:free', note: 'Best free option' },
];

/** Adds a model to the end of the favourites, or removes it when already there. */
export function toggleStar(starred: string[], id: string): string[] {
  return starred.includes(id) ? starred.filter((entry) => entry !== id) : [...starred, id];
}

export interface PickerGroups {
  picks: { model: ModelInfo; note: string }[];
  favourites: ModelInfo[];
  visible: ModelInfo[];
}

/** The picker's three groups: staff picks and favourites present in the list, then visible models. */
export function pickerGroups(models: ModelInfo[], starred: string[], filters: ModelFilters): PickerGroups {
  const byId = new Map(models.map((model) => [model.id, model]));
  const picks = staffPicks.flatMap((pick) => {
    const model = byId.get(pick.id);
    return model ? [{ model, note: pick.note }] : [];
  });
  const favourites = starred.flatMap((id) => {
    const model = byId.get(id);
    return model ? [model] : [];
  });
  return { picks, favourites, visible: visibleModels(models, filters) };
}

/** The warning case: a default model that the filters hide from a non-empty list. */
export function defaultModelHidden(defaultModel: string, models: ModelInfo[], visible: ModelInfo[]): boolean {
  return defaultModel !== '' && models.length > 0 && !visible.some((model) => model.id === defaultModel);
}
