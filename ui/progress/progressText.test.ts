import { describe, expect, it } from 'vitest';
import { barWidth, dayTooltip, notesDetail, outlineRight, percentText, reasonText, segmentLines, shortenPath, targetText, weightLine } from './progressText';

describe('progress texts', () => {
  it.each([
    ['manuscript/part-1/01-arrival.md', 'part-1/01-arrival.md'],
    ['notes/outline.md', 'notes/outline.md'],
    ['notes\\outline.md', 'notes\\outline.md'],
    ['a\\b\\c.md', 'b/c.md'],
    ['/abs//path/to/file.md', 'to/file.md'],
    ['single.md', 'single.md'],
  ])('shortens %j to %j', (path, shown) => {
    expect(shortenPath(path)).toBe(shown);
  });

  it.each([
    [104.6, '105%', 100],
    [-3, '-3%', 0],
    [42.4, '42%', 42.4],
    [undefined, '0%', 0],
  ])('percent %j shows %j with a bar of %j%%', (percent, text, width) => {
    expect(percentText(percent)).toBe(text);
    expect(barWidth(percent)).toBe(width);
  });

  it.each([
    ['save', 'save'],
    ['advisor_default', 'advisor (default)'],
    ['advisor_full_set', 'advisor (full sweep)'],
    ['import', 'import'],
  ])('reason %j reads %j', (reason, text) => {
    expect(reasonText(reason)).toBe(text);
  });

  it('targets, weights, outline and notes lines', () => {
    expect(targetText(0, 'en-US')).toBe('?');
    expect(targetText(undefined)).toBe('?');
    expect(targetText(90000, 'en-US')).toBe('90,000');
    expect(weightLine(74.6, '3 chapters')).toBe('75% weight - 3 chapters');
    expect(weightLine(0, 'info')).toBe('info');
    expect(outlineRight({ present: true, has_frontmatter: true })).toBe('tracked');
    expect(outlineRight({ present: true, has_frontmatter: false })).toBe('no tracking data');
    expect(outlineRight({ present: false, has_frontmatter: false })).toBe('-no entry-');
    expect(notesDetail(1)).toBe('1 file in notes/ (outline excluded)');
    expect(notesDetail(0)).toBe('No non-outline note files yet');
  });

  it.each([
    [{ expected: 0, actual: 0, matched: [], unmatched: [] }, 'Lore: -no entry-', null],
    [{ expected: 0, actual: 3, matched: ['A', 'B'], unmatched: [] }, 'Lore: 2 matched / 3 expected (3 files on disk)', null],
    [{ expected: 2, actual: 1, matched: ['A'], unmatched: ['B'] }, 'Lore: 1 matched / 2 expected', 'unresolved: B'],
    [{ expected: 3, actual: 0, matched: [], unmatched: ['A', 'B', 'C'] }, 'Lore: 0 matched / 3 expected', 'unresolved: A, B, C'],
  ])('profile segment %j', (segment, line, unresolved) => {
    const lines = segmentLines({
      name: 'Lore',
      expected: segment.expected,
      actual: segment.actual,
      matched_names: segment.matched,
      unmatched_names: segment.unmatched,
    });
    expect(lines).toEqual([line, unresolved]);
  });

  it('a day cell tooltip', () => {
    const targets = { word_target: 1250, task_target: 2 };
    expect(dayTooltip({ local_date: '2025-03-01', words: 1300, tasks: 2, hit: true }, targets, 'en-US')).toBe(
      '2025-03-01: 1,300 / 1,250 words, 2 / 2 tasks (hit)',
    );
    expect(dayTooltip({ local_date: '2025-02-28', words: 0, tasks: 0, hit: false }, targets, 'en-US')).toBe(
      '2025-02-28: 0 / 1,250 words, 0 / 2 tasks',
    );
  });
});
