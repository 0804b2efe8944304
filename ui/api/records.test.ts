import { expect, it } from 'vitest';
import { chipKey, isProfileChip, type ChipKindId } from './records';

it('tells the profile kinds from notes and summaries', () => {
  const kinds: ChipKindId[] = [
    'character',
    'relationship',
    'location',
    'lore',
    'chapter_summary',
    'scene_summary',
    'note',
    'series_character',
    'series_relationship',
    'series_location',
    'series_lore',
  ];
  expect(kinds.filter(isProfileChip)).toEqual([
    'character',
    'relationship',
    'location',
    'lore',
    'series_character',
    'series_relationship',
    'series_location',
    'series_lore',
  ]);
  expect(chipKey({ type: 'series_lore', name: 'The Veil' })).toBe('series_lore:The Veil');
});
