import { describe, expect, it } from 'vitest';
import { DONATION_KEYS, FIRST_PROMPT_AT, countAppOpen, postponeSupportPrompt, readDonation, supportPromptDue } from './donation';
import { readStoredNumber } from './storedValues';

function memoryStorage(entries: Record<string, string> = {}) {
  const data = new Map(Object.entries(entries));
  const storage = { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v) } as Storage;
  return { source: () => storage, data };
}

describe('readStoredNumber', () => {
  it.each([
    [undefined, 0],
    ['', 0],
    ['12', 12],
    ['abc', 0],
    ['Infinity', 0],
    ['NaN', 0],
    [' 7 ', 7],
  ])('%j reads %i', (text, expected) => {
    const { source } = memoryStorage(text === undefined ? {} : { n: text });
    expect(readStoredNumber(source, 'n')).toBe(expected);
  });
});

describe('countAppOpen', () => {
  it('counts once per run, not per page load', () => {
    const local = memoryStorage({ [DONATION_KEYS.appOpenCount]: 'junk' });
    let session = memoryStorage();
    countAppOpen(local.source, session.source);
    countAppOpen(local.source, session.source); // a reload in the same run
    expect(local.data.get(DONATION_KEYS.appOpenCount)).toBe('1');
    expect(session.data.get(DONATION_KEYS.sessionIncremented)).toBe('true');
    session = memoryStorage(); // the next run
    countAppOpen(local.source, session.source);
    expect(readDonation(local.source).appOpenCount).toBe(2);
  });
});

describe('the support card', () => {
  it.each([
    // count, next prompt at, donated, links, due
    [FIRST_PROMPT_AT - 1, 0, false, true, false],
    [FIRST_PROMPT_AT, 0, false, true, true],
    [FIRST_PROMPT_AT, 0, false, false, false],
    [FIRST_PROMPT_AT, 0, true, true, false],
    [40, 45, false, true, false],
    [45, 45, false, true, true],
  ])('after %i starts (next at %i, donated %s, links %s): due %s', (count, next, donated, links, due) => {
    expect(supportPromptDue({ appOpenCount: count, nextPromptAt: next, hasDonated: donated, lastDismissedAt: 0 }, links)).toBe(due);
  });

  it.each([
    [0, 42],
    [0.5, 52],
    [0.9999, 62],
  ])('"Not now" with random %d asks again after %i starts', (random, next) => {
    const { source, data } = memoryStorage({ [DONATION_KEYS.appOpenCount]: '12' });
    postponeSupportPrompt(source, readDonation(source), 1_700_000_000_000, () => random);
    expect(data.get(DONATION_KEYS.nextPromptAt)).toBe(String(next));
    expect(data.get(DONATION_KEYS.lastDismissedAt)).toBe('1700000000000');
  });
});
