import { describe, expect, it } from 'vitest';
import { attachDefault, fullRendering, newTraitBlock, type ProfileRecord } from './profileRecord';
import { countWords, meterFraction, profileContextText, rateDescriptionLength, traitLine } from './profileText';
import { sectionSummarySource } from './profileToolActions';
import { templateOf } from './profileTypes';

function record(type: string, name: string, change: (r: ProfileRecord) => void = () => {}): ProfileRecord {
  const r: ProfileRecord = { filename: 'x.md', type, name, role: '', status: 'active', tags: [], sections: {}, full_ai_summary: '' };
  for (const section of templateOf(type)) r.sections[section.key] = { content: '', trait_blocks: [], ai_summary: '' };
  change(r);
  return r;
}

const kael = record('character', 'Kael', (r) => {
  r.sections.voice_notes.trait_blocks = [{ id: '1', trait: 'Clipped', description: 'Short orders.', importance: 'present' }];
});

describe('profileContextText', () => {
  it.each([
    ['a single voice trait, empty role: six lines', kael, fullRendering, 'Profile: Kael (character)\nRole: unspecified\n\n## Voice Notes\n- Clipped [present]: Short orders.\n'],
    ['a blank summary gives no block', record('character', 'Kael', (r) => (r.full_ai_summary = '   \n')), { ...attachDefault, traits: false }, 'Profile: Kael (character)\nRole: unspecified\n'],
    ['the summary is trimmed', record('character', 'Kael', (r) => (r.full_ai_summary = '\n\nLeads.  \n')), attachDefault, 'Profile: Kael (character)\nRole: unspecified\n\n## AI Summary\nLeads.\n'],
    [
      'traits off, overview on',
      record('character', 'Kael', (r) => {
        r.sections.overview.content = 'Soldier.\nPlanner. ';
        r.sections.voice_notes.trait_blocks = kael.sections.voice_notes.trait_blocks;
      }),
      { summary: false, traits: false, overview: true, details: false },
      'Profile: Kael (character)\nRole: unspecified\n\n## Overview\nSoldier.\nPlanner. \n',
    ],
    [
      'a relationship with the attach default shows the header and summary',
      record('relationship', 'Kael & Sera', (r) => {
        r.sections.overview.content = 'Old friends.';
        r.full_ai_summary = 'Close.';
      }),
      attachDefault,
      'Profile: Kael & Sera (relationship)\nRole: unspecified\n\n## AI Summary\nClose.\n',
    ],
    [
      "a trait section's prose is ignored",
      record('character', 'Kael', (r) => (r.sections.motivations.content = 'ignored')),
      fullRendering,
      'Profile: Kael (character)\nRole: unspecified\n',
    ],
    ['a type outside the table', { ...kael, type: 'villain', full_ai_summary: 'S' }, attachDefault, 'Profile: Kael (villain)\nRole: unspecified\n\n## AI Summary\nS\n'],
  ])('%s', (_what, r, include, text) => {
    expect(profileContextText(r, include)).toBe(text);
  });

  it('leaves out every hidden description whatever its lines look like, and keeps its neighbours', () => {
    const shapes = ['## Heading', '- Fake [core]: trait', '  - Nested [present]: x', '# Full AI Summary', '', 'importance: core', 'words'];
    let seed = 25;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    for (let round = 0; round < 200; round++) {
      const description = Array.from({ length: 1 + (next() % 6) }, (_, n) => `${shapes[next() % shapes.length]} LEAK${n}`).join('\n');
      const r = record('character', 'Kael', (x) => {
        x.sections.personality_traits.trait_blocks = [
          { id: 'a', trait: 'Seen', description: 'Shown before.', importance: 'core' },
          { id: 'h', trait: 'Heir', description, importance: 'hidden' },
          { id: 'b', trait: 'After', description: 'Shown after.', importance: 'present' },
        ];
      });
      for (const text of [profileContextText(r), sectionSummarySource(r, 'personality_traits', true)]) {
        expect(text).not.toContain('LEAK');
        expect(text).toContain('Shown before.');
        expect(text).toContain('Shown after.');
      }
    }
  });

  it('indents a description\'s further lines under its trait', () => {
    expect(traitLine({ trait: 'Temper', importance: 'core', description: 'Slow.\n## Then cold.' })).toBe('- Temper [core]: Slow.\n  ## Then cold.');
  });

  it('writes a trait with an empty name with nothing before the bracket', () => {
    expect(traitLine({ trait: '', importance: 'core', description: ' x ' })).toBe('-  [core]:  x ');
  });
});

describe('countWords', () => {
  it.each([
    ['  one   two\nthree  ', 3],
    ['', 0],
    ['   \n\t ', 0],
    ['word', 1],
  ])('%j counts %i', (text, words) => expect(countWords(text)).toBe(words));
});

describe('rateDescriptionLength', () => {
  it.each([
    [5, 'background', 'sparse', 'Sparse -- add more', 'red'],
    [6, 'background', 'basic', 'Basic', 'amber'],
    [60, 'background', 'good', 'Good', 'green'],
    [100, 'background', 'detailed', 'Detailed', 'lime'],
    [150, 'background', 'wordy', 'Wordy -- trim recommended', 'amber'],
    [151, 'background', 'bloated', 'Too Bloated!', 'red'],
    [121, 'contextual', 'bloated', 'Too Bloated!', 'red'],
    [15, 'core', 'sparse', 'Sparse -- add more', 'red'],
    [0, 'present', 'sparse', 'Sparse -- add more', 'red'],
    [500, 'hidden', 'good', '500 words', 'muted'],
  ])('%i words at %s rate %s', (words, level, rating, label, colour) => {
    expect(rateDescriptionLength(words, level)).toEqual({ level: rating, label, colour });
  });

  it('fills the meter to the count over 1.3 times the wordy bound, at most full', () => {
    expect(meterFraction(151, 'background')).toBeCloseTo(151 / 195);
    expect(meterFraction(455, 'core')).toBe(1);
    expect(meterFraction(900, 'core')).toBe(1);
  });
});

describe('newTraitBlock', () => {
  it('starts empty at background with an id unlike every other in the profile', () => {
    const ids = ['1', '1', 'fresh'];
    expect(newTraitBlock(kael, () => ids.shift()!)).toEqual({ id: 'fresh', trait: '', description: '', importance: 'background' });
  });
});
