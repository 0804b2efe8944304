import { describe, expect, it } from 'vitest';
import type { ContextChip } from '../api/records';
import { createAttachedChipsStore } from './attachedChips';
import { chapterTitleFromFileName, chapterSummaryChip, noteChip, sceneSummaryChip } from './chipMaking';
import { attachedCountText, chipRing, chipSizeText, chipTooltip, estimateWarning, tokenEstimate } from './chipText';

const chip = (name: string, content = 'text', type: ContextChip['type'] = 'character'): ContextChip => ({ type, name, content });

describe('how a chip reads', () => {
  it.each([
    [0, '0', 'none'],
    [999, '999', 'none'],
    [1000, '1.0k', 'none'],
    [1234, '1.2k', 'none'],
    [6000, '6.0k', 'none'],
    [6001, '6.0k', 'amber'],
    [12000, '12.0k', 'amber'],
    [12001, '12.0k', 'red'],
  ])('%i characters show as (%s) with ring %s', (chars, size, ring) => {
    expect(chipSizeText(chars)).toBe(size);
    expect(chipRing(chars)).toBe(ring);
  });

  it('joins name, size, state and warning in its tooltip', () => {
    expect(chipTooltip(chip('Mara', 'x'.repeat(1234)), false)).toBe(`Mara • ${(1234).toLocaleString()} chars • Will be sent this turn`);
    expect(chipTooltip(chip('Mara', 'x'.repeat(7000)), true)).toBe(
      `Mara • ${(7000).toLocaleString()} chars • Established in conversation • Large -- takes up significant context`,
    );
    expect(chipTooltip(chip('Mara', 'x'.repeat(12001)), false)).toContain('⚠ Very large -- may cause slow responses or timeouts');
  });

  it.each([
    [0, 'none attached'],
    [1, '1 profile'],
    [3, '3 profiles'],
  ])('%i attached chips read "%s"', (count, text) => expect(attachedCountText(count)).toBe(text));
});

describe('the token estimate', () => {
  it.each([
    ['', 0, null],
    ['abcd', 1, null],
    ['abcde', 2, null],
    ['x'.repeat(6000), 1500, null],
    ['x'.repeat(6001), 1501, ' (heavy)'],
    ['x'.repeat(12000), 3000, ' (heavy)'],
    ['x'.repeat(12004), 3001, ' (very heavy -- consider trimming)'],
  ])('a text of %#: %i tokens, warning %s', (text, tokens, warning) => {
    expect(tokenEstimate(text)).toBe(tokens);
    expect(estimateWarning(tokens)?.text ?? null).toBe(warning);
  });
});

describe('chips of notes and summaries', () => {
  it.each([
    ['03-the_long-night.md', 'The Long Night'],
    ['01-arrival.MD', 'Arrival'],
    ['prologue.md', 'Prologue'],
    ['12-a-b_c.md', 'A B C'],
    ['2024-notes.md', 'Notes'],
    ['no-number-here.md', 'No Number Here'],
  ])('%s is titled %s', (filename, title) => expect(chapterTitleFromFileName(filename)).toBe(title));

  it('puts a placeholder in place of an empty piece, so the AI is told it is empty', () => {
    expect(noteChip('Outline', '  \n')).toEqual({
      type: 'note',
      name: 'Outline',
      content: '[Outline is empty. Open it from the sidebar Notes section and add content.]',
    });
    expect(noteChip('Style Guide', '  Short sentences.\n').content).toBe('Short sentences.');
    expect(chapterSummaryChip('Arrival', '')).toEqual({
      type: 'chapter_summary',
      name: 'Arrival (Summary)',
      content: '[Arrival (Summary) is empty. Generate or write the summary first.]',
    });
    expect(sceneSummaryChip('Arrival - Dawn', { title: 'Dawn', content: ' ' }).content).toBe(
      '[Arrival - Dawn is empty. Generate or write the scene summary first.]',
    );
  });

  it('heads a scene summary with its title', () => {
    expect(sceneSummaryChip('Arrival - Dawn', { title: 'Dawn', content: 'Mara lands.\n' }).content).toBe('# Dawn\n\nMara lands.');
    expect(sceneSummaryChip('Arrival - Scene 2', { title: '', content: 'Mara lands.' }).content).toBe('Mara lands.');
  });
});

describe('the attached chips and the established set', () => {
  it('attaches a kind and name once, and a removed chip stays sent', () => {
    const store = createAttachedChipsStore();
    expect(store.attach(chip('Mara'))).toBe(true);
    expect(store.attach(chip('Mara', 'other'))).toBe(false);
    expect(store.attach(chip('Mara', 'series', 'series_character'))).toBe(true);
    expect(store.unsent().map((c) => c.type)).toEqual(['character', 'series_character']);

    store.establish(store.unsent());
    expect(store.unsent()).toEqual([]);
    store.remove('character:Mara');
    store.attach(chip('Mara', 'edited'));
    expect(store.unsent()).toEqual([]); // same kind and name: already sent in this conversation

    store.forgetEstablished();
    expect(store.unsent().map((c) => c.content)).toEqual(['series', 'edited']);
    store.clear();
    expect(store.get().chips).toEqual([]);
    expect(store.get().established.size).toBe(0);
  });
});
