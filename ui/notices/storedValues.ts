/**
 * Local and per-run storage as the notices use it: a value that cannot be read counts as absent,
 * and a write that fails is ignored (the notice then simply behaves as on a first run).
 */

/** Where values live; a function, so storage that throws on access is caught too. */
export type StorageSource = () => Storage;

export function readStored(storage: StorageSource, key: string): string | null {
  try {
    return storage().getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(storage: StorageSource, key: string, value: string): void {
  try {
    storage().setItem(key, value);
  } catch {
    // Kept for this run only.
  }
}

/** A stored whole number; missing or not a finite number counts as 0. */
export function readStoredNumber(storage: StorageSource, key: string): number {
  const text = readStored(storage, key);
  const value = text === null || text.trim() === '' ? NaN : Number(text);
  return Number.isFinite(value) ? value : 0;
}
