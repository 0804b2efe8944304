import { describe, expect, it } from 'vitest';
import { parseMarked } from '../testing';
import { wordAround } from '../textDocument';
import { chooseWord, keepCase, relatedWords, type WordSource } from './wordChoice';

describe('keepCase', () => {
  it.each([
    ['lower-case word keeps the entry as it is', 'happy', 'glad', 'glad'],
    ['capitalised word capitalises the entry', 'Happy', 'glad', 'Glad'],
    ['capitals of two or more letters give capitals', 'HAPPY', 'glad', 'GLAD'],
    ['two capitals', 'OK', 'fine', 'FINE'],
    ['a one-letter capital only capitalises', 'A', 'an', 'An'],
    ['a one-letter lower-case word', 'a', 'an', 'an'],
    ['mixed case counts as capitalised', 'McKay', 'macaw', 'Macaw'],
    ['an entry of several words', 'Walk', 'take the air', 'Take the air'],
    ['non-ASCII capitals', 'ÉLAN', 'verve', 'VERVE'],
  ])('%s', (_name, replaced, entry, expected) => {
    expect(keepCase(replaced, entry)).toBe(expected);
  });
});

/** A document with a selection (`«»`) or cursor (`|`); the pointer is over `pointerAt`. */
function source(marked: string, pointerAt: number | null): WordSource {
  const { doc, from, to } = parseMarked(marked);
  const lines = doc.split('\n');
  const reader = {
    length: () => doc.length,
    sliceText: (a: number, b: number) => doc.slice(a, b),
    lineAt(pos: number) {
      let start = 0;
      for (let number = 1; ; number++) {
        const text = lines[number - 1];
        if (pos <= start + text.length || number === lines.length) return { number, from: start, to: start + text.length, text };
        start += text.length + 1;
      }
    },
    line: (n: number) => reader.lineAt(lines.slice(0, n - 1).join('\n').length + (n > 1 ? 1 : 0)),
  };
  return {
    selection: () => ({ from, to, empty: from === to }),
    sliceText: reader.sliceText,
    posAtCoords: () => pointerAt,
    wordAt(pos) {
      const range = wordAround(reader, pos);
      return range ? { ...range, text: doc.slice(range.from, range.to) } : null;
    },
    // Each character is 10px wide on one line.
    coordsAtPos: (pos) => ({ left: pos * 10, right: pos * 10, top: 0, bottom: 10 }),
  };
}

/** The pointer over the character at `at` (its left half). */
const pointer = (at: number | null) => ({ x: at === null ? 0 : at * 10 + 2, y: 5 });

describe('chooseWord', () => {
  it.each([
    ['the word under the pointer', 'the rec|ieve of', 5, { word: 'recieve', from: 4, to: 11 }],
    ['a short selection, trimmed, keeps the blanks around it', 'say « word » now', 1, { word: 'word', from: 5, to: 9 }],
    ['a selected number is taken although it is no word', 'in «1984» we', 0, { word: '1984', from: 3, to: 7 }],
    ['a selected word with accents is taken', 'a «café» here', 0, { word: 'café', from: 2, to: 6 }],
    ['two selected words fall back to the word under the pointer', '«big dog»', 5, { word: 'dog', from: 4, to: 7 }],
    ['apostrophes and hyphens belong to the word', "it's well-|known", 8, { word: 'well-known', from: 5, to: 15 }],
    ['letters with accents belong to the word', 'and Z|oë ran', 5, { word: 'Zoë', from: 4, to: 7 }],
    ['a decomposed accent belongs to the word', 'so nai\u0308|ve', 5, { word: 'nai\u0308ve', from: 3, to: 9 }],
    ['a curly apostrophe belongs to the word', 'she couldn’|t go', 10, { word: 'couldn’t', from: 4, to: 12 }],
    ['quotation marks around the word are not part of it', '‘caf|é’ he said', 2, { word: 'café', from: 1, to: 5 }],
    ['a letter outside the basic plane', 'a 𝒳|yz b', 4, { word: '𝒳yz', from: 2, to: 6 }],
    ['a digit group under the pointer is no word', 'room 4|04 here', 6, null],
    ['a word with digits is no word', 'see B|52s', 5, null],
    ['no position under the pointer', 'text|', null, null],
    ['a blank selection is ignored', 'a«   »b', null, null],
  ])('%s', (_name, marked, at, expected) => {
    expect(chooseWord(source(marked, at), pointer(at))).toEqual(expected);
  });

  it('a selection of more than 60 characters falls back to the pointer', () => {
    const long = 'x'.repeat(61);
    expect(chooseWord(source(`«${long}» dog`, 63), pointer(63))).toEqual({ word: 'dog', from: 62, to: 65 });
  });

  it('a click on the blank after a word is no click on the word', () => {
    // "hello world": the pointer is over the blank, CodeMirror reports the end of "hello".
    expect(chooseWord(source('hello| world', 5), { x: 5 * 10 + 6, y: 5 })).toBeNull();
  });
});

describe('relatedWords', () => {
  it.each([
    ['drops synonyms', ['glad'], ['glad', 'cheerful'], ['cheerful']],
    ['drops words of one or two letters', [], ['ok', 'up', 'joy', 'a'], ['joy']],
    ['keeps at most eight, in order', [], ['aaa', 'bbb', 'ccc', 'ddd', 'eee', 'fff', 'ggg', 'hhh', 'iii'], ['aaa', 'bbb', 'ccc', 'ddd', 'eee', 'fff', 'ggg', 'hhh']],
    ['counts after filtering', ['aaa'], ['aaa', 'no', 'bbb', 'ccc', 'ddd', 'eee', 'fff', 'ggg', 'hhh', 'iii'], ['bbb', 'ccc', 'ddd', 'eee', 'fff', 'ggg', 'hhh', 'iii']],
    ['nothing related', ['glad'], [], []],
  ])('%s', (_name, synonyms, related, expected) => {
    expect(relatedWords(synonyms, related)).toEqual(expected);
  });
});
