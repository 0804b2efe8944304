/** The backend operations of the settings dialog, each with its failure texts. */
import { ApiFailure, api } from '../api/client';
import type { RecommendedModel } from './providers';
import type { AppSettings } from './settingsForm';

export function loadSettings(): Promise<AppSettings> {
  return api.get<AppSettings>('/api/settings', {
    fallback: 'Could not load settings.',
    unreachable: 'Could not load settings.',
  });
}

export function saveSettings(body: Record<string, unknown>): Promise<AppSettings> {
  // The reply's detail is not shown for this save: a non-OK reply reads "Save failed.".
  return api
    .put<AppSettings>('/api/settings', body, { fallback: 'Save failed.', unreachable: 'Could not save settings.' })
    .catch((error: unknown) => {
      if (error instanceof ApiFailure && error.status !== undefined) throw new ApiFailure('Save failed.', error.status);
      throw error;
    });
}

/** Deletes stored keys (provider ids; `openrouter` for the OpenRouter key). */
export function removeApiKeys(ids: string[]): Promise<AppSettings> {
  return api.put<AppSettings>(
    '/api/settings',
    { remove_api_keys: ids },
    { fallback: 'Failed to remove the key.', unreachable: 'Could not remove the key.' },
  );
}

/** The curated catalogue; empty when it could not be loaded. */
export async function loadCatalog(): Promise<RecommendedModel[]> {
  try {
    const catalog = await api.get<RecommendedModel[]>('/api/settings/providers/catalog', {
      fallback: 'Failed to load the catalogue.',
    });
    return Array.isArray(catalog) ? catalog : [];
  } catch {
    return [];
  }
}

export interface TestResult {
  ok: boolean;
  message: string;
}

interface TestReply {
  ok?: boolean;
  model_count?: number;
  error?: string;
}

const unreachable = 'Could not reach the backend.';

/** Tests the stored OpenRouter key; `connected` is true when the model list should be reloaded. */
export async function testOpenRouter(): Promise<TestResult> {
  try {
    const reply = await api.post<TestReply>(
      '/api/settings/test-connection',
      {},
      { fallback: (status) => `Server error (${status}).`, unreachable },
    );
    if (reply?.ok === true) return { ok: true, message: `Connected. ${reply.model_count ?? 0} models available.` };
    return { ok: false, message: reply?.error || 'Connection failed.' };
  } catch (error) {
    return { ok: false, message: error instanceof ApiFailure ? error.message : unreachable };
  }
}

/** Tests one configured provider by its id. */
export async function testProvider(providerId: string): Promise<TestResult> {
  try {
    const reply = await api.post<TestReply>(
      '/api/settings/test-provider',
      { provider_id: providerId },
      { fallback: 'Connection failed.', unreachable },
    );
    if (reply === undefined) return { ok: false, message: unreachable };
    if (reply?.ok === true) return { ok: true, message: `Connected. ${reply.model_count ?? 0} models.` };
    return { ok: false, message: reply?.error || 'Connection failed.' };
  } catch (error) {
    return { ok: false, message: error instanceof ApiFailure && error.status !== undefined ? error.message : unreachable };
  }
}
