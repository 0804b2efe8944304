import { describe, expect, it } from 'vitest';
import { countWords } from './words';

describe('countWords', () => {
  it.each([
    ['', 0],
    ['   \n\t ', 0],
    ['one', 1],
    ['  one  two\nthree\tfour ', 4],
    ['  leading and trailing  ', 3],
    ['# Chapter 1\n\nShe ran.\tThen\u00a0stopped.', 7],
    ['line\r\nbreaks\n\n\nmany', 3],
    ['hyphen-ated words — dash', 4],
    ['\u2003em\u3000ideographic\u2028line\ufeffbom', 4],
    ['\u00a0', 0],
  ])('%j has %i words', (text, count) => {
    expect(countWords(text)).toBe(count);
  });
});
