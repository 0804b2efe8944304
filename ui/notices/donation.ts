/**
 * The donation record: whether the author donated, how often Tessaly was started, and when the
 * support card may ask again. Counts live in local storage; "counted in this run" in per-run
 * storage, so reloading the page does not count again.
 */
import { readStored, readStoredNumber, writeStored, type StorageSource } from './storedValues';

export const DONATION_KEYS = {
  hasDonated: 'tessaly.donation.hasDonated',
  appOpenCount: 'tessaly.donation.appOpenCount',
  nextPromptAt: 'tessaly.donation.nextPromptAt',
  lastDismissedAt: 'tessaly.donation.lastDismissedAt',
  sessionIncremented: 'tessaly.donation.sessionIncremented',
} as const;

/** The support card never asks before this many starts. */
export const FIRST_PROMPT_AT = 10;

export interface DonationState {
  hasDonated: boolean;
  appOpenCount: number;
  nextPromptAt: number;
  lastDismissedAt: number;
}

export function readDonation(local: StorageSource): DonationState {
  return {
    hasDonated: readStored(local, DONATION_KEYS.hasDonated) === 'true',
    appOpenCount: readStoredNumber(local, DONATION_KEYS.appOpenCount),
    nextPromptAt: readStoredNumber(local, DONATION_KEYS.nextPromptAt),
    lastDismissedAt: readStoredNumber(local, DONATION_KEYS.lastDismissedAt),
  };
}

/** Counts this run once: the first call in a run raises the stored count by one. */
export function countAppOpen(local: StorageSource, session: StorageSource): void {
  if (readStored(session, DONATION_KEYS.sessionIncremented) === 'true') return;
  writeStored(session, DONATION_KEYS.sessionIncremented, 'true');
  writeStored(local, DONATION_KEYS.appOpenCount, String(readStoredNumber(local, DONATION_KEYS.appOpenCount) + 1));
}

export function markDonated(local: StorageSource): void {
  writeStored(local, DONATION_KEYS.hasDonated, 'true');
}

/** "Not now": ask again after 30 to 50 more starts. `random` gives a number in [0, 1). */
export function postponeSupportPrompt(local: StorageSource, state: DonationState, now: number, random: () => number): void {
  writeStored(local, DONATION_KEYS.lastDismissedAt, String(now));
  writeStored(local, DONATION_KEYS.nextPromptAt, String(state.appOpenCount + 30 + Math.floor(random() * 21)));
}

/** The support card asks only when the build has somewhere to send support, and not too often. */
export function supportPromptDue(state: DonationState, hasSupportLinks: boolean): boolean {
  return hasSupportLinks && !state.hasDonated && state.appOpenCount >= Math.max(FIRST_PROMPT_AT, state.nextPromptAt);
}
