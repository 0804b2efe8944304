import { describe, expect, it } from 'vitest';
import { LAST_SEEN_VERSION_KEY, acknowledgeVersion, checkVersion, compareVersions } from './versionNotice';

/** A storage of the given entries; `broken` throws on every access. */
function memoryStorage(entries: Record<string, string> = {}, broken = false) {
  const data = new Map(Object.entries(entries));
  const storage = {
    getItem: (key: string) => {
      if (broken) throw new Error('denied');
      return data.get(key) ?? null;
    },
    setItem: (key: string, value: string) => {
      if (broken) throw new Error('denied');
      data.set(key, value);
    },
  } as Storage;
  return { source: () => storage, data };
}

describe('compareVersions', () => {
  it.each([
    ['1.0.4', '1.0.5', -1],
    ['1.0.5', '1.0.4', 1],
    ['1.0.5', '1.0.5', 0],
    ['1.0.9', '1.0.10', -1],
    ['1.2', '1.2.0', 0],
    ['1', '1.0.1', -1],
    ['2.0.0', '1.99.99', 1],
    ['1.0.5.9', '1.0.5.1', 0],
    ['1.0.x', '2.0.0', 0],
    ['v1.0.4', '1.0.5', 0],
    ['1..4', '1.0.5', 0],
    ['', '1.0.0', 0],
    ['0.0.0', '1.0.5', -1],
  ])('%j against %j is %i', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });
});

describe('checkVersion', () => {
  it.each([
    // stored, host, fresh, previous shown
    ['1.0.4', '1.0.5', true, '1.0.4'],
    ['1.0.5', '1.0.5', false, '1.0.5'],
    ['1.1.0', '1.0.5', false, '1.1.0'],
    ['garbage', '1.0.5', false, 'garbage'],
    ['1.0.4', null, false, '1.0.4'],
  ])('stored %j, running %j: fresh %s', (stored, host, fresh, previous) => {
    const { source, data } = memoryStorage({ [LAST_SEEN_VERSION_KEY]: stored });
    const notice = checkVersion(host, source);
    expect(notice).toEqual({ currentVersion: host ?? '0.0.0', previousVersion: previous, isFreshVersion: fresh });
    expect(data.get(LAST_SEEN_VERSION_KEY)).toBe(stored);
  });

  it('on the first run stores the running version and shows nothing; the next update is fresh', () => {
    const { source, data } = memoryStorage();
    expect(checkVersion('1.0.5', source)).toEqual({ currentVersion: '1.0.5', previousVersion: null, isFreshVersion: false });
    expect(data.get(LAST_SEEN_VERSION_KEY)).toBe('1.0.5');
    expect(checkVersion('1.0.6', source).isFreshVersion).toBe(true);
  });

  it('stores nothing when the version cannot be read, so a later real version is not "from v0.0.0"', () => {
    const { source, data } = memoryStorage();
    expect(checkVersion(null, source)).toEqual({ currentVersion: '0.0.0', previousVersion: null, isFreshVersion: false });
    expect(checkVersion('  ', source).currentVersion).toBe('0.0.0');
    expect(data.size).toBe(0);
  });

  it('storage that cannot be used counts as a first run and never throws', () => {
    const { source } = memoryStorage({}, true);
    expect(checkVersion('1.0.5', source).isFreshVersion).toBe(false);
  });
});

describe('acknowledgeVersion', () => {
  it('"Got it" stores the running version; the note does not return', () => {
    const { source, data } = memoryStorage({ [LAST_SEEN_VERSION_KEY]: '1.0.4' });
    const notice = checkVersion('1.0.5', source);
    expect(acknowledgeVersion(notice, source).isFreshVersion).toBe(false);
    expect(data.get(LAST_SEEN_VERSION_KEY)).toBe('1.0.5');
    expect(checkVersion('1.0.5', source).isFreshVersion).toBe(false);
  });
});
