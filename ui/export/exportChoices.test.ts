import { describe, expect, it } from 'vitest';
import { chaptersSummary, chosenFilenames, fullManuscriptText, toggled } from './exportChoices';

const chapters = ['01.md', '02.md', '03.md', '04.md', '05.md'].map((filename) => ({ filename, title: filename, path: '' }));
const all = chapters.map((c) => c.filename);

describe('export choices', () => {
  it('sends null for every chapter (or none listed) and the chosen names otherwise', () => {
    expect(chosenFilenames(chapters, all)).toBeNull();
    expect(chosenFilenames(chapters, ['05.md', ...all.slice(0, 4)])).toBeNull();
    expect(chosenFilenames(chapters, all.slice(0, 4))).toEqual(['01.md', '02.md', '03.md', '04.md']);
    expect(chosenFilenames([], [])).toBeNull();
  });

  it('a chapter ticked again joins the selection last', () => {
    const unticked = toggled(all, '01.md');
    expect(unticked).toEqual(['02.md', '03.md', '04.md', '05.md']);
    const ticked = toggled(toggled(unticked, '03.md'), '01.md');
    expect(chosenFilenames(chapters, ticked)).toEqual(['02.md', '04.md', '05.md', '01.md']);
  });

  it.each([
    [all, false, 'All 5 chapters'],
    [[], false, 'None selected'],
    [['02.md', '03.md'], false, '2 of 5'],
    [all, true, 'load failed'],
  ])('the chapters header for %j (failed: %j) reads %j', (selected, failed, text) => {
    expect(chaptersSummary(chapters, selected, failed)).toBe(text);
  });

  it('reads "loading..." while the list is empty', () => {
    expect(chaptersSummary([], [], false)).toBe('loading...');
  });

  it('names the format in the Full Manuscript text', () => {
    expect(fullManuscriptText('epub')).toBe(
      'Combine selected chapters into a single EPUB e-book (.epub) file. Overwrites the previous export so you always have one canonical copy.',
    );
  });
});
