import { describe, expect, it } from 'vitest';
import { guideExample, importanceGuide } from './importanceGuide';
import { importanceLevels, profileTypes } from './profileTypes';
import { writingTipFor, writingTips } from './writingTips';

const traitSections = ['physical_traits', 'personality_traits', 'motivations', 'voice_notes', 'hidden_and_foreshadowing'];

describe('the importance guide', () => {
  it('has 25 examples: a first line and an "Example: " line with a comment after " -- "', () => {
    let count = 0;
    for (const level of importanceLevels) {
      for (const section of traitSections) {
        const example = guideExample(level, section)!;
        count++;
        const lines = example.split('\n');
        if (level === 'core' && section === 'hidden_and_foreshadowing') {
          expect(lines).toHaveLength(1);
          continue;
        }
        expect(lines).toHaveLength(2);
        expect(lines[1]).toMatch(/^Example: '.+' -- \S/);
      }
      expect(importanceGuide[level].summary).not.toBe('');
      expect(importanceGuide[level].detail.length).toBeGreaterThan(100);
    }
    expect(count).toBe(25);
    expect(guideExample('core', 'overview')).toBeUndefined();
  });
});

describe('the writing tips', () => {
  it('have one full entry for each prose section of the four story types, and none else', () => {
    const expected = profileTypes
      .filter((type) => type.offered)
      .flatMap((type) => type.sections.filter((s) => !s.hasTraitBlocks).map((s) => `${type.key}_${s.key}`));
    expect(Object.keys(writingTips).sort()).toEqual(expected.sort());
    expect(expected).toHaveLength(22);
    for (const tip of Object.values(writingTips)) for (const text of Object.values(tip)) expect(text.trim()).not.toBe('');
    expect(writingTipFor('scene_summary', 'notes')).toBeUndefined();
    expect(writingTipFor('character', 'physical_traits')).toBeUndefined();
    expect(writingTipFor('location', 'scene_use_notes')?.whatToPut).toMatch(/^Writing reminders/);
  });
});
