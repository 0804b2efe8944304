/**
 * The state and actions of the settings dialog: load, save, the two kinds of connection test and
 * key removal. Typed keys live only here and are cleared after every successful save.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from '../api/client';
import type { ModelInfo } from '../kit/models/models';
import { loadModels } from '../kit/models/modelsApi';
import { formatModelList, parseModelList, type ProviderConfig, type RecommendedModel } from './providers';
import {
  loadCatalog,
  loadSettings,
  removeApiKeys,
  saveSettings,
  testOpenRouter,
  testProvider,
  type TestResult,
} from './settingsApi';
import {
  buildSaveBody,
  settingsFormProblem,
  emptyForm,
  formFromSettings,
  serverOwnedFields,
  type AppSettings,
  type SettingsForm,
} from './settingsForm';

/** Why "Save Settings" is off after a failed load: the form holds defaults, not the stored record. */
export const saveBlockedText =
  'Settings could not be loaded, so saving is turned off to keep your stored settings safe. Close and reopen Settings to try again.';

/** The result shown by a test whose save before it failed. */
export function notTestedText(saveFailure: string): string {
  return `Not tested: the settings could not be saved (${saveFailure}).`;
}

export function useSettingsDialog() {
  const [record, setRecord] = useState<AppSettings | null>(null);
  const [form, setForm] = useState<SettingsForm>(emptyForm);
  const [loadFailed, setLoadFailed] = useState(false);
  const [openRouterKey, setOpenRouterKey] = useState('');
  const [showKey, setShowKey] = useState(false);
  const [providerKeys, setProviderKeys] = useState<Record<string, string>>({});
  const [modelListTexts, setModelListTexts] = useState<Record<string, string>>({});
  const [models, setModels] = useState<ModelInfo[]>([]);
  const [catalog, setCatalog] = useState<RecommendedModel[]>([]);
  const [filterKey, setFilterKey] = useState('all');
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [testing, setTesting] = useState(false);
  const [openRouterResult, setOpenRouterResult] = useState<TestResult | null>(null);
  const [providerResults, setProviderResults] = useState<Record<string, TestResult>>({});
  const [error, setError] = useState('');
  const [saved, setSaved] = useState(false);

  // Async steps read the latest form through this, not through a stale closure.
  const latest = useRef({ form, openRouterKey, providerKeys, loadFailed });
  latest.current = { form, openRouterKey, providerKeys, loadFailed };
  const alive = useRef(true);

  const refreshModels = useCallback(async () => {
    const list = await loadModels();
    if (list && alive.current) setModels(list);
  }, []);

  useEffect(() => {
    alive.current = true;
    let cancelled = false;
    (async () => {
      try {
        const loaded = await loadSettings();
        if (cancelled) return;
        setRecord(loaded);
        setForm(formFromSettings(loaded));
        if (loaded.openrouter_api_key_set) void refreshModels();
        void loadCatalog().then((entries) => !cancelled && setCatalog(entries));
      } catch (failure) {
        if (cancelled) return;
        setLoadFailed(true);
        setError(failureText(failure, 'Could not load settings.'));
      } finally {
        if (!cancelled) setLoading(false);
      }
    })();
    return () => {
      cancelled = true;
      alive.current = false;
    };
  }, [refreshModels]);

  const update = useCallback((change: Partial<SettingsForm>) => setForm((current) => ({ ...current, ...change })), []);

  const updateProvider = useCallback((id: string, change: Partial<ProviderConfig>) => {
    setForm((current) => ({
      ...current,
      providers: current.providers.map((provider) => (provider.id === id ? { ...provider, ...change } : provider)),
    }));
  }, []);

  const setModelListText = useCallback(
    (id: string, text: string) => {
      setModelListTexts((current) => ({ ...current, [id]: text }));
      updateProvider(id, { models: parseModelList(text) });
    },
    [updateProvider],
  );

  /** One of a model's two typed prices in a provider's card. */
  const setPriceText = useCallback((id: string, model: string, side: 'input' | 'output', text: string) => {
    setForm((current) => {
      const card = current.priceTexts[id] ?? {};
      const price = { ...(card[model] ?? { input: '', output: '' }), [side]: text };
      return { ...current, priceTexts: { ...current.priceTexts, [id]: { ...card, [model]: price } } };
    });
  }, []);

  const modelListText = (provider: ProviderConfig) => modelListTexts[provider.id] ?? formatModelList(provider.models);

  /** Saves the form; answers the failure text, or null on success. */
  const save = useCallback(async (): Promise<string | null> => {
    setSaving(true);
    setSaved(false);
    setError('');
    const { form: current, openRouterKey: typed, providerKeys: keys, loadFailed: blocked } = latest.current;
    try {
      if (blocked) throw new Error(saveBlockedText);
      const problem = settingsFormProblem(current);
      if (problem) throw new Error(problem);
      const reply = await saveSettings(buildSaveBody(current, typed, keys));
      if (!alive.current) return null;
      setRecord(reply);
      setOpenRouterKey('');
      setProviderKeys({});
      setModelListTexts({});
      setForm((now) => ({ ...now, ...serverOwnedFields(reply) }));
      setSaved(true);
      setOpenRouterResult(null);
      if (reply.openrouter_api_key_set) void refreshModels();
      return null;
    } catch (failure) {
      const text = failureText(failure, 'Could not save settings.');
      if (alive.current) setError(text);
      return text;
    } finally {
      if (alive.current) setSaving(false);
    }
  }, [refreshModels]);

  const testOpenRouterKey = useCallback(async () => {
    setTesting(true);
    setOpenRouterResult(null);
    setError('');
    try {
      if (latest.current.openRouterKey.trim() !== '') {
        const saveFailure = await save();
        // Testing the old stored key would report a result for a key the author did not type.
        if (saveFailure !== null) {
          setOpenRouterResult({ ok: false, message: notTestedText(saveFailure) });
          return;
        }
      }
      const result = await testOpenRouter();
      if (!alive.current) return;
      setOpenRouterResult(result);
      if (result.ok) void refreshModels();
    } finally {
      if (alive.current) setTesting(false);
    }
  }, [save, refreshModels]);

  const testOneProvider = useCallback(
    async (id: string) => {
      const saveFailure = await save();
      if (!alive.current) return;
      setProviderResults(({ [id]: _dropped, ...rest }) => rest);
      const result = saveFailure !== null ? { ok: false, message: notTestedText(saveFailure) } : await testProvider(id);
      if (alive.current) setProviderResults((current) => ({ ...current, [id]: result }));
    },
    [save],
  );

  /** Deletes one stored key after the author confirms; the rest of the form keeps its edits. */
  const removeKey = useCallback(
    async (id: string, label: string) => {
      if (!window.confirm(`Remove the stored API key for ${label}? This cannot be undone.`)) return;
      setError('');
      setSaved(false);
      try {
        const reply = await removeApiKeys([id]);
        if (!alive.current) return;
        setRecord(reply);
        const stored = new Map((reply.providers ?? []).map((provider) => [provider.id, provider]));
        setForm((now) => ({
          ...now,
          providers: now.providers.map((provider) => {
            const fresh = stored.get(provider.id);
            return fresh ? { ...provider, api_key: fresh.api_key, api_key_set: fresh.api_key_set } : provider;
          }),
        }));
        setProviderResults(({ [id]: _dropped, ...rest }) => rest);
        if (id === 'openrouter') setOpenRouterResult(null);
        void refreshModels();
      } catch (failure) {
        if (alive.current) setError(failureText(failure, 'Could not remove the key.'));
      }
    },
    [refreshModels],
  );

  return {
    record,
    form,
    update,
    updateProvider,
    loadFailed,
    openRouterKey,
    setOpenRouterKey,
    showKey,
    setShowKey,
    providerKeys,
    setProviderKey: (id: string, key: string) => setProviderKeys((current) => ({ ...current, [id]: key })),
    modelListText,
    setModelListText,
    setPriceText,
    models,
    catalog,
    filterKey,
    setFilterKey,
    loading,
    saving,
    testing,
    openRouterResult,
    providerResults,
    error,
    saved,
    save,
    testOpenRouterKey,
    testOneProvider,
    removeKey,
  };
}

export type SettingsDialogState = ReturnType<typeof useSettingsDialog>;
