import { describe, expect, it } from 'vitest';
import { canApplyTrim, trimNote, TRIM_FAILED } from './traitTools';

describe('the trim suggestion', () => {
  it.each([
    ['a shorter text', { text: 'Lean and tall.', failed: false }, 'Lean, tall, and much taller than he looks.', true, null],
    ['the same text', { text: '  Lean and tall. ', failed: false }, 'Lean and tall.', false, 'The suggestion is the same as the current description.'],
    ['nothing', { text: ' \n', failed: false }, 'Lean and tall.', false, 'No shorter version came back. Try again.'],
    ['a failure', { text: TRIM_FAILED, failed: true }, 'Lean and tall.', false, null],
  ])('%s offers Apply: %s', (_what, result, description, apply, note) => {
    expect(canApplyTrim(result, description)).toBe(apply);
    expect(trimNote(result, description)).toBe(note);
  });
});
