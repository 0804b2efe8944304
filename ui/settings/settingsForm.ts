/**
 * The global settings record (`AppSettings`), the editable form the dialog keeps of it, and the
 * conversions between them: record → form when loaded, form → partial write when saved.
 */
import { budgetText, parseBudget } from '../api/spendApi';
import { parsePrices, priceTextsOf, type PriceTexts } from './modelPrices';
import type { ProviderConfig } from './providers';

export interface AppSettings {
  openrouter_api_key_set?: boolean;
  openrouter_api_key?: string;
  default_model?: string;
  cost_tier?: string;
  text_only_filter?: boolean;
  starred_models?: string[];
  content_mode?: string;
  model_allowlist?: string[];
  model_blocklist?: string[];
  model_content_modes?: Record<string, string[]>;
  vault_root?: string;
  writing_skill_level?: string;
  day_rollover_hour?: number;
  providers?: ProviderConfig[];
  writer_model?: string;
  critic_model?: string;
  model_routing?: Record<string, unknown>;
  theme?: string;
  ui_scale?: string;
  author_name?: string;
  pen_name?: string;
  author_contact?: string;
  ai_monthly_budget_usd?: number | null;
}

/** The members the dialog edits, in the shape its controls use. */
export interface SettingsForm {
  defaultModel: string;
  costTier: string;
  textOnly: boolean;
  starred: string[];
  contentMode: string;
  allowlistText: string;
  blocklistText: string;
  contentModesText: string;
  vaultRoot: string;
  skillLevel: string;
  nightOwl: boolean;
  providers: ProviderConfig[];
  /** The prices typed in the direct providers' cards. */
  priceTexts: PriceTexts;
  writerModel: string;
  criticModel: string;
  authorName: string;
  penName: string;
  authorContact: string;
  /** The monthly AI budget across all books, as typed ("" for none). */
  budget: string;
}

export const emptyForm: SettingsForm = {
  defaultModel: '',
  costTier: 'standard',
  textOnly: true,
  starred: [],
  contentMode: 'general',
  allowlistText: '',
  blocklistText: '',
  contentModesText: '',
  vaultRoot: '',
  skillLevel: 'novice',
  nightOwl: false,
  providers: [],
  priceTexts: {},
  writerModel: '',
  criticModel: '',
  authorName: '',
  penName: '',
  authorContact: '',
  budget: '',
};

export const writingSkillLevels: { value: string; text: string }[] = [
  { value: 'newbie', text: 'Newbie -- 500 words / 1 task per day' },
  { value: 'beginner', text: 'Beginner -- 750 words / 1 task per day' },
  { value: 'novice', text: 'Novice -- 1,250 words / 2 tasks per day' },
  { value: 'amateur', text: 'Amateur -- 2,500 words / 2 tasks per day' },
  { value: 'experienced', text: 'Experienced -- 4,000 words / 3 tasks per day' },
  { value: 'fulltime', text: 'Full-time -- 7,500 words / 3 tasks per day' },
  { value: 'professional', text: 'Professional -- 10,000 words / 4 tasks per day' },
];

export const contentModeChoices: { value: string; label: string; description: string }[] = [
  { value: 'general', label: 'General', description: 'Standard fiction -- no adult content' },
  { value: 'mature', label: 'Mature', description: 'Violence, dark themes, non-explicit adult content' },
  {
    value: 'explicit',
    label: 'Explicit',
    description: 'Adult fiction with explicit content -- AI will not filter or moralize',
  },
];

/** Model ids as text, one per line. */
export function formatIdLines(ids: string[]): string {
  return ids.join('\n');
}

/** The text's lines, trimmed, empty lines dropped. */
export function parseIdLines(text: string): string[] {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

/** The content-mode map as text: "id: mode, mode" per line. */
export function formatContentModes(map: Record<string, string[]>): string {
  return Object.entries(map)
    .map(([id, modes]) => `${id}: ${modes.join(', ')}`)
    .join('\n');
}

/**
 * The content-mode text as a map. A line needs a colon, an id before it and at least one mode
 * after it; a later line for the same id replaces an earlier one. The line is split at its last
 * colon: modes never hold one, but ids such as `google/gemma-2-9b-it:free` do, and splitting at
 * the first would turn a stored entry into a different id on the next save.
 */
export function parseContentModes(text: string): Record<string, string[]> {
  const map: Record<string, string[]> = {};
  for (const line of text.split('\n')) {
    const colon = line.lastIndexOf(':');
    if (colon < 0) continue;
    const id = line.slice(0, colon).trim();
    const modes = line
      .slice(colon + 1)
      .split(',')
      .map((piece) => piece.trim())
      .filter((piece) => piece !== '');
    if (id === '' || modes.length === 0) continue;
    map[id] = modes;
  }
  return map;
}

function text(value: unknown, otherwise = ''): string {
  return typeof value === 'string' ? value : otherwise;
}

function list(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

function providersOf(record: AppSettings): ProviderConfig[] {
  return (record.providers ?? []).map((provider) => ({ ...provider, models: list(provider.models) }));
}

/** The form filled from a loaded record, with the defaults for absent members. */
export function formFromSettings(record: AppSettings): SettingsForm {
  const modes = record.model_content_modes && typeof record.model_content_modes === 'object' ? record.model_content_modes : {};
  return {
    defaultModel: text(record.default_model),
    costTier: text(record.cost_tier) || 'standard',
    textOnly: typeof record.text_only_filter === 'boolean' ? record.text_only_filter : true,
    starred: list(record.starred_models),
    contentMode: text(record.content_mode) || 'general',
    allowlistText: formatIdLines(list(record.model_allowlist)),
    blocklistText: formatIdLines(list(record.model_blocklist)),
    contentModesText: formatContentModes(modes),
    authorName: text(record.author_name),
    penName: text(record.pen_name),
    authorContact: text(record.author_contact),
    budget: budgetText(record.ai_monthly_budget_usd),
    ...serverOwnedFields(record),
  };
}

/** The members a save takes back from the reply; the others keep what the author set. */
export function serverOwnedFields(
  record: AppSettings,
): Pick<SettingsForm, 'vaultRoot' | 'skillLevel' | 'nightOwl' | 'providers' | 'priceTexts' | 'writerModel' | 'criticModel'> {
  const providers = providersOf(record);
  return {
    vaultRoot: text(record.vault_root),
    skillLevel: text(record.writing_skill_level) || 'novice',
    nightOwl: record.day_rollover_hour === 4,
    providers,
    priceTexts: priceTextsOf(providers),
    writerModel: text(record.writer_model),
    criticModel: text(record.critic_model),
  };
}

/** The partial write the dialog sends: every member it edits, keys only when typed. */
export function buildSaveBody(
  form: SettingsForm,
  openRouterKey: string,
  providerKeys: Record<string, string>,
): Record<string, unknown> {
  const body: Record<string, unknown> = {
    default_model: form.defaultModel,
    cost_tier: form.costTier,
    text_only_filter: form.textOnly,
    starred_models: form.starred,
    content_mode: form.contentMode,
    model_allowlist: parseIdLines(form.allowlistText),
    model_blocklist: parseIdLines(form.blocklistText),
    model_content_modes: parseContentModes(form.contentModesText),
    vault_root: form.vaultRoot.trim(),
    writing_skill_level: form.skillLevel,
    day_rollover_hour: form.nightOwl ? 4 : 0,
    providers: form.providers.map((provider) => ({
      id: provider.id,
      label: provider.label,
      base_url: provider.base_url,
      models: provider.models,
      model_prices: parsePrices(form.priceTexts[provider.id], provider.label).prices,
      // A key of blanks would be stored as a broken key; blank means "keep the stored one".
      api_key: (providerKeys[provider.id] ?? '').trim(),
    })),
    writer_model: form.writerModel,
    critic_model: form.criticModel,
    author_name: form.authorName,
    pen_name: form.penName,
    author_contact: form.authorContact,
  };
  const budget = parseBudget(form.budget);
  if (budget !== 'invalid') body.ai_monthly_budget_usd = budget;
  const key = openRouterKey.trim();
  if (key !== '') body.openrouter_api_key = key;
  return body;
}

/** Why the form cannot be saved as it is, or null. */
export function settingsFormProblem(form: SettingsForm): string | null {
  if (parseBudget(form.budget) === 'invalid') return 'The monthly budget must be an amount in dollars, such as 20 or 12.50.';
  for (const provider of form.providers) {
    const { problem } = parsePrices(form.priceTexts[provider.id], provider.label);
    if (problem) return problem;
  }
  return null;
}
