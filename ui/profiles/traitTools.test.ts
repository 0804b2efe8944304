import { describe, expect, it } from 'vitest';
import { canApplyTrim, trimNote, TRIM_FAILED } from './traitTools';

const LONG = 'Lean, tall, and much taller than he looks.';

describe('the trim suggestion', () => {
  it.each([
    ['a shorter text', { text: 'Lean and tall.', failed: false, source: LONG }, LONG, true, null],
    ['the same text', { text: '  Lean and tall. ', failed: false, source: 'Lean and tall.' }, 'Lean and tall.', false, 'The suggestion is the same as the current description.'],
    ['nothing', { text: ' \n', failed: false, source: 'Lean and tall.' }, 'Lean and tall.', false, 'No shorter version came back. Try again.'],
    ['a failure', { text: TRIM_FAILED, failed: true, source: 'Lean and tall.' }, 'Lean and tall.', false, null],
    [
      'a suggestion for a description edited since',
      { text: 'Lean and tall.', failed: false, source: LONG },
      LONG + ' Scarred.',
      false,
      'The description changed since this trim was asked for. Trim again.',
    ],
  ])('%s offers Apply: %s', (_what, result, description, apply, note) => {
    expect(canApplyTrim(result, description)).toBe(apply);
    expect(trimNote(result, description)).toBe(note);
  });
});
