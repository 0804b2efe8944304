import { describe, expect, it } from 'vitest';
import { chapterTargetsText, committedTag, formFromOutline, outlineFromForm, sectionPreview, targetValue, targetWordsText } from './planningForm';
import { readOutline } from './planningApi';

describe('planning form logic', () => {
  it.each([
    ['90000', 90000],
    ['  90000 ', 90000],
    ['90000 words', 90000],
    ['', null],
    ['   ', null],
    ['about 90k', null],
    ['0', 0],
  ])('the target text %j saves as %j', (text, value) => {
    expect(targetValue(text)).toBe(value);
  });

  it.each([
    ['90000', '90,000 words'],
    ['1', '1 words'],
    ['', null],
    ['90000x', null],
    ['9e4', null],
  ])('the target text %j shows %j beside the input', (text, shown) => {
    expect(targetWordsText(text, 'en-US')).toBe(shown);
  });

  it.each([
    [['Kael'], 'Vire,', 'Vire'],
    [['Kael'], '  Vire , ', 'Vire'],
    [['Kael'], 'Kael', null],
    [['Kael'], 'kael', 'kael'],
    [[], '   ', null],
    [[], ',', null],
    [[], 'a,,', 'a,'],
  ])('committing %j + %j adds %j', (tags, typed, added) => {
    expect(committedTag(tags, typed)).toBe(added);
  });

  it('previews the first two non-blank lines of a collapsed section', () => {
    expect(sectionPreview('\nFirst line\n\n  Second line  \nThird line')).toBe('First line · Second line');
    expect(sectionPreview('')).toBe('');
  });

  it.each([
    [3, '3 chapters defined. Edit word targets in the "Chapter-by-Chapter Plan" section below.'],
    [1, '1 chapter defined. Edit word targets in the "Chapter-by-Chapter Plan" section below.'],
    [0, '0 chapters defined. Edit word targets in the "Chapter-by-Chapter Plan" section below.'],
  ])('%i chapters in the plan', (count, text) => {
    expect(chapterTargetsText(count)).toBe(text);
  });

  it('an outline without a header loads empty and saves a null target and four empty lists', () => {
    const outline = readOutline({ frontmatter: {}, preamble: '# Outline\n', sections: [{ heading: 'A', content: 'x' }] });
    expect(outlineFromForm(formFromOutline(outline))).toEqual({
      frontmatter: {
        target_word_count: null,
        expected_characters: [],
        expected_locations: [],
        expected_lore: [],
        expected_relationships: [],
        chapters: [],
      },
      preamble: '# Outline\n',
      sections: [{ heading: 'A', content: 'x' }],
    });
  });

  it('the chapter plan goes back as loaded', () => {
    const chapters = [{ title: 'One', target_words: 3000, notes: { pov: 'Mara' } }];
    const outline = readOutline({ frontmatter: { target_word_count: 90000, chapters }, preamble: '', sections: [] });
    expect(outlineFromForm(formFromOutline(outline)).frontmatter.chapters).toEqual(chapters);
  });
});
