import { describe, expect, it } from 'vitest';
import { readSubcategories, subcategoryStorageKey, toggleSubcategory, writeSubcategories } from './subcategoryPrefs';

function memory(entries: Record<string, string> = {}) {
  const data = new Map(Object.entries(entries));
  return { getItem: (key: string) => data.get(key) ?? null, setItem: (key: string, value: string) => void data.set(key, value), data };
}

const all = ['grammar', 'clarity', 'redundancy', 'descriptive'];

describe('readSubcategories', () => {
  it.each([
    ['nothing stored', undefined, all],
    ['text that is not JSON', '{grammar', all],
    ['a value that is not a list', '{"grammar": true}', all],
    ['an empty list', '[]', all],
    ['only unknown keys', '["pov", 3, null]', all],
    ['a missing key and a valid one keep the valid one', '["nonsense", "clarity"]', ['clarity']],
    ['the stored order, each key once', '["descriptive", "grammar", "descriptive"]', ['descriptive', 'grammar']],
  ] as const)('%s', (_name, stored, expected) => {
    const store = memory(stored === undefined ? {} : { [subcategoryStorageKey('readability')]: stored });
    expect(readSubcategories('readability', store)).toEqual(expected);
  });

  it('falls back to every key when storage cannot be read', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
    };
    expect(readSubcategories('context', broken)).toEqual(['character_consistency', 'relationships', 'setting', 'lore']);
    expect(() => writeSubcategories('context', ['lore'], broken)).not.toThrow();
  });
});

it('writes the list as JSON under the pass key, and toggles append or remove', () => {
  const store = memory();
  writeSubcategories('structure', toggleSubcategory(toggleSubcategory(['pov', 'tone'], 'pov', false), 'pacing', true), store);
  expect(store.data.get('tessaly.advisor.structure.subs')).toBe('["tone","pacing"]');
});
