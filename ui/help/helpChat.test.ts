import { describe, expect, it } from 'vitest';
import { ApiFailure } from '../api/client';
import { failureMessage, historyFor, type HelpMessage } from './helpChat';

const conversation = (n: number): HelpMessage[] =>
  Array.from({ length: n }, (_, i) => ({ role: i % 2 ? 'assistant' : 'user', content: `m${i + 1}` }));

describe('historyFor', () => {
  it.each([
    [0, []],
    [1, ['m1']],
    [10, ['m1', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7', 'm8', 'm9', 'm10']],
    [11, ['m2', 'm3', 'm4', 'm5', 'm6', 'm7', 'm8', 'm9', 'm10', 'm11']],
    [14, ['m5', 'm6', 'm7', 'm8', 'm9', 'm10', 'm11', 'm12', 'm13', 'm14']],
  ])('of %i messages sends %j', (n, expected) => {
    expect(historyFor(conversation(n)).map((m) => m.content)).toEqual(expected);
  });

  it('keeps roles and order, oldest first', () => {
    expect(historyFor(conversation(12))[0]).toEqual({ role: 'user', content: 'm3' });
  });
});

describe('failureMessage', () => {
  it.each([
    [new ApiFailure('No provider can run the model.', 400), 'Error: No provider can run the model.'],
    [new TypeError('Failed to fetch'), 'Error: Failed to fetch'],
    [new Error(''), 'Error: Unknown error'],
    ['a thrown string', 'Error: Unknown error'],
  ])('%s reads %j', (error, text) => {
    expect(failureMessage(error)).toEqual({ role: 'assistant', content: text });
  });
});
