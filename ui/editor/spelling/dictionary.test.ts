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
    ['a curly apostrophe reads as the straight one', 'couldn’t', false],
    ['a word with an accent is checked whole', 'Zoë', true],
  ])('%s', (_name, word, misspelled) => {
    expect(check(word).misspelled).toBe(misspelled);
  });

  it('offers corrections for a whole accented word, and keeps a curly apostrophe curly', () => {
    expect(check('Zoë').suggestions).toContain('Zoe');
    expect(check('couldnt’').suggestions[0]).toBe('couldn’t');
  });

  it('suggests at most six corrections, best first', () => {
    const { suggestions } = check('recieve');
    expect(suggestions[0]).toBe('receive');
    expect(suggestions.length).toBeLessThanOrEqual(6);
  });
});
