/**
 * The application's notices as one process-wide state: backend health and the banner's
 * dismissal, the version notice, the update status and the donation record. Set up once when the
 * workspace is first shown; it lives as long as the page.
 */
import { createStore, type Store } from '../api/store';
import { afterProbe, initialHealth, startHealthProbe, type BackendHealth } from './backendHealth';
import { countAppOpen, markDonated, postponeSupportPrompt, readDonation, type DonationState } from './donation';
import type { StorageSource } from './storedValues';
import { acknowledgeVersion, checkVersion, unknownVersionNotice, type VersionNotice } from './versionNotice';

export type UpdateStatus = 'idle' | 'checking' | 'up-to-date';

export interface NoticesState {
  health: BackendHealth;
  /** When "Dismiss" hid the backend banner (ms), or null. */
  bannerDismissedAt: number | null;
  version: VersionNotice;
  /** "✕" hid the what's-new note for this run. */
  whatsNewHidden: boolean;
  updateStatus: UpdateStatus;
  donation: DonationState;
}

export interface NoticesDeps {
  appVersion(): Promise<string>;
  probe(): Promise<boolean>;
  local: StorageSource;
  session: StorageSource;
  now(): number;
  random(): number;
}

export function createNotices(deps: NoticesDeps) {
  const store: Store<NoticesState> = createStore<NoticesState>({
    health: initialHealth,
    bannerDismissedAt: null,
    version: unknownVersionNotice,
    whatsNewHidden: false,
    updateStatus: 'idle',
    donation: readDonation(deps.local),
  });
  const update = (change: Partial<NoticesState>) => store.set({ ...store.get(), ...change });
  let setUp = false;

  /** Runs the update check (at once), counts this run and checks the version, once per page. */
  async function setUpOnce(): Promise<void> {
    if (setUp) return;
    setUp = true;
    checkForUpdates();
    countAppOpen(deps.local, deps.session);
    update({ donation: readDonation(deps.local) });
    const version = await deps.appVersion().catch(() => null);
    update({ version: checkVersion(typeof version === 'string' ? version : null, deps.local) });
  }

  /** No update is ever offered: checking ends at once with "up-to-date". */
  function checkForUpdates(): void {
    update({ updateStatus: 'checking' });
    update({ updateStatus: 'up-to-date' });
  }

  return {
    store,
    setUp: setUpOnce,
    checkForUpdates,
    /** Starts probing the backend; returns the function that stops it. */
    watchBackend(): () => void {
      return startHealthProbe(deps.probe, (healthy) => {
        const health = afterProbe(store.get().health, healthy, deps.now());
        if (health !== store.get().health) update({ health });
      });
    },
    dismissBackendBanner(): void {
      update({ bannerDismissedAt: deps.now() });
    },
    acknowledgeVersion(): void {
      update({ version: acknowledgeVersion(store.get().version, deps.local) });
    },
    hideWhatsNew(): void {
      update({ whatsNewHidden: true });
    },
    markDonated(): void {
      markDonated(deps.local);
      update({ donation: readDonation(deps.local) });
    },
    postponeSupportPrompt(): void {
      postponeSupportPrompt(deps.local, store.get().donation, deps.now(), deps.random);
      update({ donation: readDonation(deps.local) });
    },
  };
}

export type Notices = ReturnType<typeof createNotices>;
