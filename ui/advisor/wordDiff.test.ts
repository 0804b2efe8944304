import { describe, expect, it } from 'vitest';
import { diffTokens, wordDiff, type DiffRun } from './wordDiff';

const show = (runs: DiffRun[]) => runs.map((r) => (r.kind === 'kept' ? r.text : `${r.kind === 'added' ? '+' : '-'}[${r.text}]`)).join('');

describe('diffTokens', () => {
  it.each([
    ["don't stop", ["don't", ' ', 'stop']],
    ["rock'n'roll's end", ["rock'n'roll's", ' ', 'end']],
    ["dogs' tails", ['dogs', "'", ' ', 'tails']],
    ['café—now', ['caf', 'é', '—', 'now']],
    ['a_b 42', ['a_b', ' ', '42']],
  ] as const)('%s', (text, tokens) => {
    expect(diffTokens(text)).toEqual(tokens);
  });
});

describe('wordDiff', () => {
  it.each([
    ['equal texts are one kept run', 'She ran.', 'She ran.', 'She ran.'],
    ['two empty texts give nothing', '', '', ''],
    ['one word for another: the new word, then the old one struck', 'the cat sat', 'the dog sat', 'the +[dog]-[cat] sat'],
    ['a word added', 'She ran.', 'She ran home.', 'She ran+[ home].'],
    ['a word removed', 'She really ran.', 'She ran.', 'She-[ really] ran.'],
    ['everything replaced', 'Yes', 'No', '+[No]-[Yes]'],
    ['from nothing', '', 'New text', '+[New text]'],
    ['to nothing', 'Old text', '', '-[Old text]'],
    ['line breaks kept as tokens', 'one\ntwo', 'one\n\ntwo', 'one+[\n]\ntwo'],
  ] as const)('%s', (_name, quote, suggestion, expected) => {
    expect(show(wordDiff(quote, suggestion))).toBe(expected);
  });
});
