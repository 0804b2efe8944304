import { describe, expect, it } from 'vitest';
import { countWords, wordCountText } from './wordCount';

describe('countWords', () => {
  it.each([
    ['', 0],
    ['   \n\t ', 0],
    ['one', 1],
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

describe('wordCountText', () => {
  it.each([
    [0, '0 words'],
    [1, '1 word'],
    [2, '2 words'],
    [12345, '12,345 words'],
  ])('%i reads %j', (count, text) => {
    expect(wordCountText(count, 'en-US')).toBe(text);
  });
});
