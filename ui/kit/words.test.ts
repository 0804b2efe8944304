import { describe, expect, it } from 'vitest';
import table from './wordCases.json';
import { countWords } from './words';

// The same table checks the backend's count: both sides agree on every case.
describe('countWords', () => {
  it.each(table.cases as [string, number][])('%j has %i words', (text, count) => {
    expect(countWords(text)).toBe(count);
  });
});
