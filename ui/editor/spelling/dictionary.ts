/**
 * The English (United States) Hunspell dictionary carried inside the app, and the checker built
 * from it. Imported only by the spelling worker (or, where workers are unavailable, lazily on
 * the page), so the dictionary is never parsed at start-up.
 */
import nspell from 'nspell';
import aff from 'dictionary-en-files/index.aff?raw';
import dic from 'dictionary-en-files/index.dic?raw';
import { WORD_PATTERN } from './wordChoice';

export interface SpellingAnswer {
  misspelled: boolean;
  /** Best first, at most 6. */
  suggestions: string[];
}

export type SpellCheck = (word: string) => SpellingAnswer;

const MAX_SUGGESTIONS = 6;

/** Parses the dictionary (about 200 ms) and returns the check for one word. */
export function buildSpellCheck(): SpellCheck {
  const checker = nspell(aff, dic);
  return (word) => {
    // The dictionary spells "couldn't" with a straight apostrophe; the author's curly one stays.
    const plain = word.normalize('NFC').replace(/’/g, "'");
    if (!WORD_PATTERN.test(word) || checker.correct(plain)) return { misspelled: false, suggestions: [] };
    const curly = plain !== word.normalize('NFC');
    const suggestions = checker.suggest(plain).slice(0, MAX_SUGGESTIONS);
    return { misspelled: true, suggestions: curly ? suggestions.map((entry) => entry.replace(/'/g, '’')) : suggestions };
  };
}
