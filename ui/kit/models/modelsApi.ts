/** The model list every model picker offers. */
import { api } from '../../api/client';
import type { ModelInfo } from './models';

/** The model list; null when it could not be loaded (the caller keeps what it had). */
export async function loadModels(): Promise<ModelInfo[] | null> {
  try {
    const models = await api.get<ModelInfo[]>('/api/ai/models', { fallback: 'Failed to load models.' });
    return Array.isArray(models) ? models : null;
  } catch {
    return null;
  }
}
