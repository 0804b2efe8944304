import { describe, expect, it } from 'vitest';
import { findPassage } from './passageFinder';

describe('findPassage', () => {
  const doc = 'The rain  fell.\nShe  ran\n\nhome. The rain fell.\u00a0Again.';
  it.each([
    ['a passage found once', 'She  ran', [16, 24], 'She  ran'],
    ['two exact copies are ambiguous', 'The rain', null, null],
    ['two copies once white space is normalised are ambiguous', 'rain\nfell', null, null],
    ['a quote with blanks around it is trimmed', '  ran\n', [21, 24], 'ran'],
    ['an exact match later wins over a normalised one earlier', 'The rain fell.', [32, 46], 'The rain fell.'],
    ['a single blank for a doubled blank and a line break', 'rain fell. She', [4, 19], 'rain  fell.\nShe'],
    ['blanks for line breaks between paragraphs', 'fell. She ran home.', [10, 31], 'fell.\nShe  ran\n\nhome.'],
    ['a line break in the quote for a run of blanks', 'She\nran', [16, 24], 'She  ran'],
    ['a no-break space read as white space', 'fell. Again.', [41, 53], 'fell.\u00a0Again.'],
    ['text that is not there', 'The snow fell.', null, null],
    ['a quote of blanks only', ' \n\t ', null, null],
    ['no quote', undefined, null, null],
    ['an empty quote', '', null, null],
  ] as const)('%s', (_name, quote, range, passage) => {
    const found = findPassage(doc, quote);
    expect(found ? [found.from, found.to] : null).toEqual(range);
    expect(found ? doc.slice(found.from, found.to) : null).toBe(passage);
  });
});
