/** The health probe, the notices' one backend call. */
import { api } from '../api/client';
import { PROBE_TIMEOUT_MS } from './backendHealth';

/** True for any 2xx answer of /health within the time limit; false for anything else. */
export async function probeHealth(): Promise<boolean> {
  try {
    await api.get('/health', { fallback: 'Backend not responding.' }, undefined, { timeoutMs: PROBE_TIMEOUT_MS });
    return true;
  } catch {
    return false;
  }
}
