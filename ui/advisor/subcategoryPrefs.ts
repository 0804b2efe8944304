/**
 * The chosen subcategories of each pass, kept in local storage as a JSON array of keys. Anything
 * unreadable, or a list with no known key left, means every subcategory of the pass.
 */
import type { PassCategory } from '../editor';
import { passByKey } from './advisorPasses';

export const subcategoryStorageKey = (pass: PassCategory) => `tessaly.advisor.${pass}.subs`;

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

function storage(): KeyValueStorage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The stored list: its known keys in stored order, each once; all keys when none is left. */
export function readSubcategories(pass: PassCategory, store: KeyValueStorage | null = storage()): string[] {
  const all = passByKey(pass).subcategories.map((sub) => sub.key);
  let stored: unknown = null;
  try {
    const text = store?.getItem(subcategoryStorageKey(pass));
    stored = text == null ? null : JSON.parse(text);
  } catch {
    return all;
  }
  if (!Array.isArray(stored)) return all;
  const known = stored.filter((key, index): key is string => typeof key === 'string' && all.includes(key) && stored.indexOf(key) === index);
  return known.length > 0 ? known : all;
}

/** Writes the list; a storage that refuses is ignored. */
export function writeSubcategories(pass: PassCategory, keys: readonly string[], store: KeyValueStorage | null = storage()): void {
  try {
    store?.setItem(subcategoryStorageKey(pass), JSON.stringify(keys));
  } catch {
    // Defaults apply next time.
  }
}

/** Switching a box on appends its key; switching it off removes it. */
export function toggleSubcategory(keys: readonly string[], key: string, on: boolean): string[] {
  const without = keys.filter((k) => k !== key);
  return on ? [...without, key] : without;
}
