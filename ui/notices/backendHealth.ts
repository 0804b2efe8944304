/**
 * The backend health monitor: a probe every ten seconds (three seconds to answer), the health it
 * leads to, and when the red banner shows.
 */

export interface BackendHealth {
  hasEverConnected: boolean;
  isDown: boolean;
  /** When the backend last came up (ms), or null. */
  lastSeen: number | null;
}

export const initialHealth: BackendHealth = { hasEverConnected: false, isDown: true, lastSeen: null };

export const PROBE_INTERVAL_MS = 10_000;
export const PROBE_TIMEOUT_MS = 3_000;

/** The health after one probe; unchanged (the same object) when nothing changed. */
export function afterProbe(health: BackendHealth, healthy: boolean, now: number): BackendHealth {
  if (healthy) return health.isDown ? { hasEverConnected: true, isDown: false, lastSeen: now } : health;
  return health.isDown ? health : { ...health, isDown: true };
}

/**
 * The banner shows while a backend that answered once is down, unless it was dismissed since it
 * last came up.
 */
export function showsBackendBanner(health: BackendHealth, dismissedAt: number | null): boolean {
  if (!health.hasEverConnected || !health.isDown) return false;
  return dismissedAt === null || (health.lastSeen !== null && dismissedAt < health.lastSeen);
}

/**
 * Probes at once, then ten seconds after each probe has finished. `probe` never rejects. Returns
 * the function that stops the loop.
 */
export function startHealthProbe(probe: () => Promise<boolean>, onResult: (healthy: boolean) => void): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const run = async () => {
    const healthy = await probe();
    if (stopped) return;
    onResult(healthy);
    timer = setTimeout(() => void run(), PROBE_INTERVAL_MS);
  };
  void run();
  return () => {
    stopped = true;
    if (timer !== undefined) clearTimeout(timer);
  };
}
