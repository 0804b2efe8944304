import { describe, expect, it } from 'vitest';
import { wordCountText } from './wordCount';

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
