/**
 * The provider parts of "API & Model Selection": the OpenRouter key, the providers filter, the
 * recommended models and one card per provider. Typed keys are never shown back: only the masked
 * form the backend returns.
 */
import { Check, Eye, EyeOff, Loader2, Trash2, X } from 'lucide-react';
import { buttonClass, chipClass, FieldLabel, inputClass, mutedText } from '../kit/dialogParts';
import { takesPrices } from './modelPrices';
import { providerChips, providerHasKey, providerMatches, type ProviderConfig } from './providers';
import type { TestResult } from './settingsApi';
import type { SettingsDialogState } from './useSettingsDialog';

const openRouterKeysUrl = 'https://openrouter.ai/keys';

export function TestResultLine({ result }: { result: TestResult | null | undefined }) {
  if (!result) return null;
  return (
    <span
      role="status"
      className={`inline-flex items-center gap-1 text-xs ${result.ok ? 'text-green-500' : 'text-red-400'}`}
    >
      {result.ok ? <Check size={14} aria-hidden /> : <X size={14} aria-hidden />}
      {result.message}
    </span>
  );
}

function RemoveKeyButton({ label, onRemove, disabled }: { label: string; onRemove: () => void; disabled: boolean }) {
  return (
    <button
      type="button"
      title={`Delete the stored ${label} key`}
      onClick={onRemove}
      disabled={disabled}
      className="inline-flex items-center gap-1 text-xs text-red-400 hover:underline disabled:opacity-50"
    >
      <Trash2 size={12} aria-hidden />
      Remove key
    </button>
  );
}

export function OpenRouterKey({ state }: { state: SettingsDialogState }) {
  const { record, openRouterKey, showKey, testing, saving } = state;
  return (
    <div className="space-y-1">
      <FieldLabel htmlFor="openrouter-key">OpenRouter API Key</FieldLabel>
      {record?.openrouter_api_key_set ? (
        <p className={`${mutedText} flex flex-wrap items-center gap-2`}>
          <span>
            Current key: <code>{record.openrouter_api_key}</code> -- enter a new key to replace it
          </span>
          <RemoveKeyButton
            label="OpenRouter"
            disabled={saving}
            onRemove={() => void state.removeKey('openrouter', 'OpenRouter')}
          />
        </p>
      ) : (
        <p className={mutedText}>
          Quick start: get a key at <code>{openRouterKeysUrl}</code> -- one key gives access to 200+ models.
        </p>
      )}
      <div className="flex items-center gap-2">
        <div className="relative flex-1">
          <input
            id="openrouter-key"
            type={showKey ? 'text' : 'password'}
            autoComplete="off"
            className={`${inputClass} pr-8`}
            placeholder="sk-or-v1-..."
            value={openRouterKey}
            onChange={(event) => state.setOpenRouterKey(event.target.value)}
          />
          <button
            type="button"
            title={showKey ? 'Hide key' : 'Show key'}
            aria-label={showKey ? 'Hide key' : 'Show key'}
            onClick={() => state.setShowKey(!showKey)}
            className="absolute right-1.5 top-1/2 -translate-y-1/2 text-[var(--color-text-muted)]"
          >
            {showKey ? <EyeOff size={16} /> : <Eye size={16} />}
          </button>
        </div>
        <button
          type="button"
          title="Test if the API key works"
          className={buttonClass}
          disabled={testing || saving}
          onClick={() => void state.testOpenRouterKey()}
        >
          {testing && <Loader2 size={14} className="animate-spin" aria-hidden />}
          Test
        </button>
      </div>
      <TestResultLine result={state.openRouterResult} />
    </div>
  );
}

const tierColours: Record<string, string> = {
  free: 'text-green-500',
  budget: 'text-teal-400',
  premium: 'text-amber-400',
};

export function ProvidersPanel({ state }: { state: SettingsDialogState }) {
  const { form, catalog, filterKey } = state;
  const recommended = catalog.filter((entry) => providerMatches(filterKey, entry.provider));
  const cards = form.providers.filter((provider) => providerMatches(filterKey, provider.id));
  return (
    <div className="space-y-3">
      <div>
        <div className="text-sm font-medium">LLM Providers</div>
        <p className={mutedText}>
          Configure your AI provider API keys below. OpenRouter gives access to many models with one key. Direct
          providers (OpenAI, Anthropic, DeepSeek, etc.) use your own subscription. Any OpenAI-compatible endpoint works.
        </p>
      </div>
      <div className="flex flex-wrap gap-1.5" role="group" aria-label="Providers filter">
        {providerChips(form.providers).map((chip) => (
          <button
            key={chip.key}
            type="button"
            aria-pressed={chip.key === filterKey}
            className={chipClass(chip.key === filterKey)}
            onClick={() => state.setFilterKey(chip.key)}
          >
            {chip.label}
          </button>
        ))}
      </div>

      {catalog.length > 0 && (
        <div className="rounded border border-[var(--color-border)] p-2" role="group" aria-label="Recommended Models">
          <div className="text-sm font-medium">Recommended Models</div>
          <p className={mutedText}>Click to set as default model. These are curated for creative writing.</p>
          <div className="mt-1 max-h-[12rem] space-y-0.5 overflow-y-auto">
            {recommended.map((entry) => (
              <button
                key={entry.id}
                type="button"
                onClick={() => state.update({ defaultModel: entry.id })}
                className="flex w-full items-start gap-2 rounded px-1.5 py-1 text-left hover:bg-[var(--color-bg-surface)]"
              >
                <span
                  aria-hidden
                  className={`mt-1.5 h-2 w-2 shrink-0 rounded-full ${
                    entry.id === form.defaultModel ? 'bg-[var(--color-accent)]' : 'bg-transparent'
                  }`}
                />
                <span className="min-w-0 flex-1">
                  <span className="flex flex-wrap items-center gap-1.5 text-sm">
                    {entry.name}
                    {(entry.strengths ?? []).slice(0, 2).map((tag) => (
                      <span key={tag} className="rounded bg-[var(--color-bg-surface)] px-1 text-[10px] text-[var(--color-text-muted)]">
                        {tag}
                      </span>
                    ))}
                    <span className={`text-xs ${tierColours[entry.tier] ?? 'text-[var(--color-text-muted)]'}`}>
                      {entry.tier}
                    </span>
                    {!providerHasKey(form.providers, entry.provider) && (
                      <span className="text-xs text-amber-400" title="Provider not configured">
                        no key
                      </span>
                    )}
                  </span>
                  <span className={`block ${mutedText}`}>{entry.note}</span>
                </span>
              </button>
            ))}
          </div>
        </div>
      )}

      {cards.map((provider) => (
        <ProviderCard key={provider.id} provider={provider} state={state} />
      ))}
    </div>
  );
}

function ProviderCard({ provider, state }: { provider: ProviderConfig; state: SettingsDialogState }) {
  const recommended = state.catalog.some((entry) => entry.provider === provider.id);
  const field = (name: string) => `provider-${provider.id}-${name}`;
  return (
    <div
      className="space-y-1.5 rounded border border-[var(--color-border)] p-3"
      role="group"
      aria-label={`${provider.label} (${provider.id})`}
    >
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span className="font-medium">{provider.label}</span>
        <span className="text-[var(--color-text-muted)]">({provider.id})</span>
        {recommended && (
          <span className="rounded bg-[var(--color-accent)]/20 px-1.5 text-[10px] text-[var(--color-accent)]">
            recommended
          </span>
        )}
        {provider.api_key_set ? (
          <>
            <span className="text-xs text-green-500">key set</span>
            <RemoveKeyButton
              label={provider.label}
              disabled={state.saving}
              onRemove={() => void state.removeKey(provider.id, provider.label)}
            />
          </>
        ) : (
          <span className="text-xs text-[var(--color-text-muted)]">no key</span>
        )}
      </div>
      <input
        aria-label={`${provider.label} address`}
        id={field('url')}
        className={inputClass}
        placeholder="https://... (OpenAI-compatible root)"
        value={provider.base_url}
        onChange={(event) => state.updateProvider(provider.id, { base_url: event.target.value })}
      />
      <input
        aria-label={`${provider.label} API key`}
        id={field('key')}
        type="password"
        autoComplete="off"
        className={inputClass}
        placeholder={provider.api_key_set ? `Current: ${provider.api_key} -- enter new to replace` : 'API key'}
        value={state.providerKeys[provider.id] ?? ''}
        onChange={(event) => state.setProviderKey(provider.id, event.target.value)}
      />
      <input
        aria-label={`${provider.label} models`}
        id={field('models')}
        className={inputClass}
        placeholder="model names, comma-separated (e.g. gpt-4o, gpt-4o-mini)"
        value={state.modelListText(provider)}
        onChange={(event) => state.setModelListText(provider.id, event.target.value)}
      />
      {takesPrices(provider) && provider.models.length > 0 && <ModelPrices provider={provider} state={state} />}
      <div className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          className={buttonClass}
          disabled={state.saving}
          onClick={() => void state.testOneProvider(provider.id)}
        >
          {`Test ${provider.label}`}
        </button>
        <TestResultLine result={state.providerResults[provider.id]} />
      </div>
    </div>
  );
}

/** Prices per million tokens for the card's models, used where the catalogue has none. */
function ModelPrices({ provider, state }: { provider: ProviderConfig; state: SettingsDialogState }) {
  const texts = state.form.priceTexts[provider.id] ?? {};
  const box = (model: string, side: 'input' | 'output', label: string) => (
    <input
      aria-label={`${provider.label} ${model} ${side} price`}
      className={`${inputClass} w-24`}
      inputMode="decimal"
      placeholder={label}
      value={texts[model]?.[side] ?? ''}
      onChange={(event) => state.setPriceText(provider.id, model, side, event.target.value)}
    />
  );
  return (
    <div className="space-y-1" role="group" aria-label={`${provider.label} prices`}>
      <p className={mutedText}>
        Prices in dollars per million tokens (input, output), for cost lines, the spend ledger and estimates where the catalogue has no
        price for a model. Leave blank when unknown.
      </p>
      {provider.models.map((model) => (
        <div key={model} className="flex items-center gap-2 text-xs">
          <span className="min-w-0 flex-1 truncate">{model}</span>
          {box(model, 'input', 'input $/M')}
          {box(model, 'output', 'output $/M')}
        </div>
      ))}
    </div>
  );
}
