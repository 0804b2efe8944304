import { describe, expect, it } from 'vitest';
import { buildSpellCheck } from './dictionary';

describe('the built-in dictionary', () => {
  const check = buildSpellCheck();

  it.each([
    ['a correct word', 'receive', false],
    ['a capitalised correct word', 'Receive', false],
    ['American spelling', 'color', false],
    ['a misspelt word', 'recieve', true],
    ['a number is never checked', '1984', false],
    ['letters outside ASCII are never checked', 'café', false],
  ])('%s', (_name, word, misspelled) => {
    expect(check(word).misspelled).toBe(misspelled);
  });

  it('suggests at most six corrections, best first', () => {
    const { suggestions } = check('recieve');
    expect(suggestions[0]).toBe('receive');
    expect(suggestions.length).toBeLessThanOrEqual(6);
  });
});
