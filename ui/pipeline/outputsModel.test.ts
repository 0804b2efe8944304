import { describe, expect, it } from 'vitest';
import { firstExpanded, groupEntries, groupLabel, jsonDisplay } from './outputsModel';

describe('output library', () => {
  it('opens the first category with material, else bible', () => {
    expect(firstExpanded({ categories: [{ key: 'bible', exists_count: 0 }, { key: 'voice', exists_count: 2 }] })).toBe('voice');
    expect(firstExpanded({ categories: [{ key: 'prose', exists_count: 0 }] })).toBe('bible');
    expect(firstExpanded({})).toBe('bible');
  });

  it.each([
    ['per_chapter_plans', 'Per Chapter Plans'],
    ['chapter_01', 'Chapter 01'],
    ['summary', 'Summary'],
    ['émile-notes v2', 'Émile-Notes V2'],
  ])('heads the group %s as %s', (group, label) => {
    expect(groupLabel(group)).toBe(label);
  });

  it('groups entries in the order their group first occurs', () => {
    const groups = groupEntries([
      { path: 'a', group: 'chapter_01' },
      { path: 'b', group: 'summary' },
      { path: 'c', group: 'chapter_01' },
      { path: 'd' },
    ]);
    expect(groups.map((g) => [g.name, g.entries.map((e) => e.path)])).toEqual([
      ['chapter_01', ['a', 'c']],
      ['summary', ['b']],
      [null, ['d']],
    ]);
  });

  it('re-indents JSON and leaves other text alone', () => {
    expect(jsonDisplay('{"a":[1,{"b":2}]}')).toBe('{\n  "a": [\n    1,\n    {\n      "b": 2\n    }\n  ]\n}');
    expect(jsonDisplay('{not json')).toBe('{not json');
  });
});
