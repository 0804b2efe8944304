import { describe, expect, it } from 'vitest';
import { allSelections, chooseEverything, chosenCount, replacedText, statusText, toggleFile, toggleHit } from './searchChoice';
import type { SearchResult } from './searchApi';

const hit = { line: 1, col: 0, match_length: 2, context_before: '', context_match: 'ab', context_after: '' };
const result: SearchResult = {
  matches: [
    { file_relpath: 'manuscript/01.md', count: 2, hits: [hit, hit] },
    { file_relpath: 'notes/outline.md', count: 1, hits: [hit] },
  ],
  total_hits: 3,
};

describe('statusText', () => {
  const base = { searching: false, error: null, result: null, findText: '', chosen: 0 };
  it.each([
    ['searching first', { ...base, searching: true, error: 'x', result }, 'Searching…'],
    ['the search error', { ...base, error: 'Search failed.', result }, 'Search failed.'],
    ['no matches', { ...base, result: { matches: [], total_hits: 0 } }, 'No matches found.'],
    ['plural with a choice', { ...base, result, chosen: 2 }, '3 matches in 2 files · 2 selected'],
    ['singular, nothing chosen', { ...base, result: { matches: [result.matches[1]], total_hits: 1 } }, '1 match in 1 file'],
    ['ready', { ...base, findText: 'ab' }, 'Ready to search…'],
    ['one character', { ...base, findText: 'a' }, 'Type at least 2 characters to search.'],
    ['nothing typed', base, 'Enter a search term above.'],
  ])('%s', (_name, input, expected) => {
    expect(statusText(input)).toBe(expected);
  });

  it.each([
    [1, 1, 'Replaced 1 occurrence in 1 file.'],
    [3, 2, 'Replaced 3 occurrences in 2 files.'],
  ])('replacedText(%i, %i)', (r, f, expected) => {
    expect(replacedText(r, f)).toBe(expected);
  });
});

describe('choosing hits', () => {
  it('a search chooses everything; the file box toggles all or none', () => {
    let chosen = chooseEverything(result);
    expect(chosenCount(chosen)).toBe(3);
    chosen = toggleHit(chosen, 'manuscript/01.md', 0);
    expect(allSelections(result, chosen)).toEqual([
      { file_relpath: 'manuscript/01.md', hit_indices: [1] },
      { file_relpath: 'notes/outline.md', hit_indices: [0] },
    ]);
    chosen = toggleFile(chosen, result.matches[0]); // not all chosen: choose all
    expect([...chosen['manuscript/01.md']]).toEqual([0, 1]);
    chosen = toggleFile(chosen, result.matches[0]); // all chosen: none
    chosen = toggleHit(chosen, 'notes/outline.md', 0);
    expect(allSelections(result, chosen)).toEqual([]);
  });

  it('hit indices go out ascending whatever the order they were chosen in', () => {
    let chosen = toggleFile({}, result.matches[0]);
    chosen = toggleHit(toggleHit(chosen, 'manuscript/01.md', 0), 'manuscript/01.md', 0);
    expect(allSelections(result, chosen)[0].hit_indices).toEqual([0, 1]);
  });
});
