import { describe, expect, it } from 'vitest';
import { issueBadgeText, profileButtonText, progressText, selectionChipText } from './advisorText';

describe('progressText', () => {
  it.each([
    [0, true, 'Reading the selection...'],
    [2, false, 'Reading the chapter...'],
    [3, false, 'Looking for issues...'],
    [7, true, 'Looking for issues...'],
    [8, false, 'Reviewing for structure...'],
    [17, false, 'Reviewing for structure...'],
    [18, false, 'Finishing up...'],
    [300, true, 'Finishing up...'],
  ] as const)('after %i s (selection %s)', (seconds, selection, text) => {
    expect(progressText(seconds, selection, 'structure')).toBe(text);
  });
});

it('counts in the singular and the plural', () => {
  expect([selectionChipText(1), selectionChipText(6)]).toEqual(['selection (1 word)', 'selection (6 words)']);
  expect([issueBadgeText(1), issueBadgeText(3)]).toEqual(['1 issue', '3 issues']);
  expect([profileButtonText(1), profileButtonText(2)]).toEqual(['1 profile', '2 profiles']);
});
