import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { afterProbe, initialHealth, showsBackendBanner, type BackendHealth } from './backendHealth';
import { createNotices } from './noticesStore';

describe('afterProbe', () => {
  const up: BackendHealth = { hasEverConnected: true, isDown: false, lastSeen: 100 };
  const down: BackendHealth = { hasEverConnected: true, isDown: true, lastSeen: 100 };
  it.each([
    ['never seen, healthy', initialHealth, true, { hasEverConnected: true, isDown: false, lastSeen: 500 }],
    ['never seen, failing', initialHealth, false, initialHealth],
    ['up, healthy (lastSeen stays)', up, true, up],
    ['up, failing', up, false, down],
    ['down, healthy again', down, true, { hasEverConnected: true, isDown: false, lastSeen: 500 }],
  ])('%s', (_, health, healthy, expected) => {
    expect(afterProbe(health, healthy, 500)).toEqual(expected);
  });
});

describe('showsBackendBanner', () => {
  it.each([
    ['never connected, however long down', initialHealth, null, false],
    ['up', { hasEverConnected: true, isDown: false, lastSeen: 100 }, null, false],
    ['down after being up', { hasEverConnected: true, isDown: true, lastSeen: 100 }, null, true],
    ['dismissed while down', { hasEverConnected: true, isDown: true, lastSeen: 100 }, 150, false],
    ['dismissed before it came up again', { hasEverConnected: true, isDown: true, lastSeen: 200 }, 150, true],
    ['dismissed at the very moment it came up', { hasEverConnected: true, isDown: true, lastSeen: 150 }, 150, false],
  ])('%s', (_, health, dismissedAt, shown) => {
    expect(showsBackendBanner(health as BackendHealth, dismissedAt)).toBe(shown);
  });
});

/** Storage that holds nothing: the probe does not need any. */
const nullStorage = () => ({ getItem: () => null, setItem: () => undefined }) as unknown as Storage;

describe('the health probe on a fake clock', () => {
  beforeEach(() => vi.useFakeTimers({ now: 0 }));
  afterEach(() => vi.useRealTimers());

  /** Notices whose backend answers as `backendUp` says at each probe. */
  function setUp() {
    const state = { backendUp: true, probes: [] as number[] };
    const notices = createNotices({
      appVersion: async () => '1.0.5',
      probe: async () => {
        state.probes.push(Date.now());
        return state.backendUp;
      },
      local: nullStorage,
      session: nullStorage,
      now: () => Date.now(),
      random: () => 0,
    });
    const banner = () => showsBackendBanner(notices.store.get().health, notices.store.get().bannerDismissedAt);
    return { state, notices, banner };
  }

  it('shows the banner within one interval of going down, and again after the next outage only', async () => {
    const { state, notices, banner } = setUp();
    const stop = notices.watchBackend();
    await vi.advanceTimersByTimeAsync(0);
    expect(notices.store.get().health.hasEverConnected).toBe(true);

    state.backendUp = false;
    await vi.advanceTimersByTimeAsync(9_999);
    expect(banner()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(banner()).toBe(true);

    notices.dismissBackendBanner();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(banner()).toBe(false); // still down, still dismissed

    state.backendUp = true;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(banner()).toBe(false);
    state.backendUp = false;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(banner()).toBe(true);

    stop();
    const probes = state.probes.length;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(state.probes.length).toBe(probes);
    expect(state.probes.slice(0, 3)).toEqual([0, 10_000, 20_000]);
  });

  it('a backend that never answered shows no banner', async () => {
    const { state, notices, banner } = setUp();
    state.backendUp = false;
    const stop = notices.watchBackend();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(banner()).toBe(false);
    stop();
  });

  it('the next probe waits for the last one to finish', async () => {
    const probes: number[] = [];
    let release = () => {};
    const notices = createNotices({
      appVersion: async () => '1.0.5',
      probe: () =>
        new Promise<boolean>((resolve) => {
          probes.push(Date.now());
          release = () => resolve(false);
        }),
      local: nullStorage,
      session: nullStorage,
      now: () => Date.now(),
      random: () => 0,
    });
    const stop = notices.watchBackend();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(probes).toEqual([0]);
    release();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(probes).toEqual([0, 40_000]);
    stop();
  });
});
