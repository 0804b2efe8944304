import { describe, expect, it } from 'vitest';
import { counterText, findFields, findMatches, matchInShownText, replaceAllMatches, replaceMatch } from './profileFind';
import type { ProfileRecord } from './profileRecord';
import { templateOf } from './profileTypes';

function kael(change: (r: ProfileRecord) => void = () => {}): ProfileRecord {
  const r: ProfileRecord = { filename: 'kael.md', type: 'character', name: 'Kael', role: '', status: 'active', tags: [], sections: {}, full_ai_summary: '' };
  for (const s of templateOf('character')) r.sections[s.key] = { content: '', trait_blocks: [], ai_summary: '' };
  change(r);
  return r;
}

const withKaelEverywhere = kael((r) => {
  r.sections.voice_notes.trait_blocks = [{ id: 't1', trait: 'Orders', description: 'Kael speaks in short orders.', importance: 'present' }];
  r.full_ai_summary = 'Kael leads.';
  r.status = 'kael';
});

describe('findFields', () => {
  it('visits fields top to bottom, skips empty ones and the status', () => {
    const r = kael((x) => {
      x.role = 'soldier';
      x.tags = ['brave', 'loyal'];
      x.sections.overview.content = 'Overview text';
      x.sections.overview.ai_summary = 'Overview summary';
      x.sections.physical_traits.trait_blocks = [{ id: 'a', trait: 'Tall', description: '', importance: 'core' }];
      x.sections.physical_traits.content = 'ignored: trait sections are read by their blocks';
      x.sections.notes.ai_summary = 'Notes summary';
      x.full_ai_summary = 'Full';
    });
    expect(findFields(r, 'character').map((f) => f.id)).toEqual([
      'name',
      'role',
      'tags',
      'section:overview:content',
      'section:overview:ai_summary',
      'trait:a:trait',
      'section:notes:ai_summary',
      'full_ai_summary',
    ]);
    expect(findFields(r, 'character')[2].text).toBe('brave, loyal');
  });
});

describe('findMatches', () => {
  it('finds a lower-case name in the name, a trait description and the full summary, in that order', () => {
    const matches = findMatches(withKaelEverywhere, 'character', 'kael', false);
    expect(matches.map((m) => [m.field, m.start, m.end])).toEqual([
      ['name', 0, 4],
      ['trait:t1:description', 0, 4],
      ['full_ai_summary', 0, 4],
    ]);
    expect(counterText('kael', matches.length, null)).toBe('3 matches');
    expect(findMatches(withKaelEverywhere, 'character', 'kael', true)).toEqual([]);
    expect(counterText('kael', 0, null)).toBe('No matches');
  });

  it('takes pattern characters literally and matches without overlapping', () => {
    const r = kael((x) => (x.sections.notes.content = 'a.b [x]? a+b aaaa'));
    expect(findMatches(r, 'character', '.', false)).toHaveLength(1);
    expect(findMatches(r, 'character', '[x]?', false).map((m) => m.start)).toEqual([4]);
    expect(findMatches(r, 'character', 'aa', false).map((m) => m.start)).toEqual([13, 15]);
    expect(findMatches(r, 'character', '', false)).toEqual([]);
  });

  it('searches only the sections of the given type', () => {
    const r = kael((x) => (x.sections.overview.content = 'Kael'));
    expect(findMatches(r, 'relationship', 'Kael', true).map((m) => m.field)).toEqual(['name', 'section:overview:content']);
  });
});

describe('replacing', () => {
  it('replaces all three occurrences with the full name once each', () => {
    const matches = findMatches(withKaelEverywhere, 'character', 'Kael', true);
    const r = replaceAllMatches(withKaelEverywhere, matches, 'Kael Ardent');
    expect(r.name).toBe('Kael Ardent');
    expect(r.sections.voice_notes.trait_blocks[0].description).toBe('Kael Ardent speaks in short orders.');
    expect(r.full_ai_summary).toBe('Kael Ardent leads.');
    expect(findMatches(r, 'character', 'Ardent', true)).toHaveLength(3);
  });

  it('replaces inside the tags text and keeps the other tags', () => {
    const r = kael((x) => (x.tags = ['brave', 'loyal']));
    const [match] = findMatches(r, 'character', 'loyal', true);
    expect(replaceMatch(r, match, 'stubborn').tags).toEqual(['brave', 'stubborn']);
  });

  it('several matches in one field are replaced from the last to the first', () => {
    const r = kael((x) => (x.sections.notes.content = 'ab ab ab'));
    const out = replaceAllMatches(r, findMatches(r, 'character', 'ab', true), 'xyz');
    expect(out.sections.notes.content).toBe('xyz xyz xyz');
  });

  it('reads the counter of an active match', () => {
    expect(counterText('', 0, null)).toBe('Type to search');
    expect(counterText('a', 1, null)).toBe('1 match');
    expect(counterText('a', 7, 1)).toBe('2 of 7');
  });
});

describe('matchInShownText', () => {
  const match = { field: 'tags', start: 7, end: 12, text: 'grief, grief, guarded' };
  it.each([
    ['the same text', 'grief, grief, guarded', { start: 7, end: 12 }],
    ['tags typed with other spacing: the same occurrence', 'grief,grief,guarded', { start: 6, end: 11 }],
    ['the occurrence is gone', 'grief', null],
  ])('%s', (_name, shown, range) => {
    expect(matchInShownText(match, shown)).toEqual(range);
  });
});
