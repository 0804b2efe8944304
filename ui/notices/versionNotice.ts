/**
 * The version notice: which version runs, which one the author last acknowledged, and whether
 * the what's-new note is due.
 */
import { readStored, writeStored, type StorageSource } from './storedValues';

export const LAST_SEEN_VERSION_KEY = 'tessaly.app.lastSeenVersion';

/** The version used when the host cannot say; it is never fresh. */
export const UNKNOWN_VERSION = '0.0.0';

export interface VersionNotice {
  currentVersion: string | null;
  previousVersion: string | null;
  isFreshVersion: boolean;
}

export const unknownVersionNotice: VersionNotice = { currentVersion: null, previousVersion: null, isFreshVersion: false };

function versionPart(part: string | undefined): number | null {
  if (part === undefined) return 0;
  return /^\d+$/.test(part) ? Number(part) : null;
}

/**
 * Compares the first three dot-separated parts as numbers (a missing part is 0); the first
 * difference decides. When any compared part is not a number the two count as equal.
 */
export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const left = a.split('.');
  const right = b.split('.');
  const pairs: [number | null, number | null][] = [0, 1, 2].map((i) => [versionPart(left[i]), versionPart(right[i])]);
  if (pairs.some(([x, y]) => x === null || y === null)) return 0;
  for (const [x, y] of pairs as [number, number][]) if (x !== y) return x < y ? -1 : 1;
  return 0;
}

/**
 * The notice for this run. `hostVersion` is null when the host could not say. On the very first
 * run nothing is shown and the running version is stored, so the next update can be announced.
 */
export function checkVersion(hostVersion: string | null, storage: StorageSource): VersionNotice {
  const known = hostVersion !== null && hostVersion.trim() !== '';
  const current = known ? hostVersion.trim() : UNKNOWN_VERSION;
  const stored = readStored(storage, LAST_SEEN_VERSION_KEY);
  const previous = stored !== null && stored.trim() !== '' ? stored.trim() : null;
  if (previous === null && known) writeStored(storage, LAST_SEEN_VERSION_KEY, current);
  const isFreshVersion = previous !== null && previous !== current && compareVersions(previous, current) < 0;
  return { currentVersion: current, previousVersion: previous, isFreshVersion };
}

/** "Got it": the running version is the last one seen; the note goes for good. */
export function acknowledgeVersion(notice: VersionNotice, storage: StorageSource): VersionNotice {
  if (notice.currentVersion !== null) writeStored(storage, LAST_SEEN_VERSION_KEY, notice.currentVersion);
  return { ...notice, isFreshVersion: false };
}
