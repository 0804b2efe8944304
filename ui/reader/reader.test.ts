// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { firstChapters, manuscriptToHtml } from './manuscriptHtml';
import { defaultReaderSettings, READER_SETTINGS_KEY, readReaderSettings, writeReaderSettings } from './readerSettings';
import { pageRange, progress, spreadAt, spreadCount } from './spreads';
import { clearHighlights, highlightAll, markCurrent } from './textHighlights';

const storage = (value: string | null, fail = false) => ({
  getItem: () => {
    if (fail) throw new Error('denied');
    return value;
  },
});

describe('reader settings', () => {
  it.each([
    ['nothing stored', storage(null), defaultReaderSettings],
    ['not JSON', storage('{oops'), defaultReaderSettings],
    ['unreadable storage', storage('{}', true), defaultReaderSettings],
    ['a list', storage('[1]'), defaultReaderSettings],
    ['laid over the defaults', storage('{"mode":"scroll","fontSize":22}'), { ...defaultReaderSettings, mode: 'scroll', fontSize: 22 }],
    ['wrong values fall back', storage('{"mode":"book","theme":7,"fontSize":"big"}'), defaultReaderSettings],
  ])('%s', (_name, from, expected) => {
    expect(readReaderSettings(from)).toEqual(expected);
  });

  it('every change is written at once; a failed write is ignored', () => {
    const written: Record<string, string> = {};
    const next = writeReaderSettings(defaultReaderSettings, { theme: 'light' }, { setItem: (k, v) => void (written[k] = v) });
    expect(next.theme).toBe('light');
    expect(JSON.parse(written[READER_SETTINGS_KEY])).toEqual(next);
    const failing = { setItem: () => { throw new Error('full'); } };
    expect(writeReaderSettings(next, { mode: 'scroll' }, failing).mode).toBe('scroll');
  });
});

describe('spreads', () => {
  it.each([
    [0, 1], [1136, 1], [1216, 1], [1217, 2], [1744, 2], [5000, 5],
  ])('scroll width %i holds %i spreads', (width, count) => {
    expect(spreadCount(width)).toBe(count);
  });
  it.each([
    [0, 3, 1], [1215, 3, 1], [1216, 3, 2], [99999, 3, 3],
  ])('offset %i of %i spreads shows spread %i', (offset, count, spread) => {
    expect(spreadAt(offset, count)).toBe(spread);
  });
  it.each([
    [1, 1, '1–2 / 2', 1],
    [1, 3, '1–2 / 6', 0],
    [2, 3, '3–4 / 6', 0.5],
    [3, 3, '5–6 / 6', 1],
  ])('spread %i of %i: pages %s, progress %f', (spread, count, pages, filled) => {
    expect(pageRange(spread, count)).toBe(pages);
    expect(progress(spread, count)).toBe(filled);
  });
});

describe('manuscriptToHtml', () => {
  it('one block per chapter, the first marked, the file name in the id', () => {
    const html = manuscriptToHtml([
      { filename: '01-a.md', title: 'A', content: '# A\n\nText.' },
      { filename: '02-"b".md', title: 'B', content: '#### four\n\n---' },
    ]);
    expect(html).toEqual([
      '<section class="reader-chapter reader-chapter-first" id="chapter-01-a.md"><h1>A</h1>\n<p>Text.</p>\n</section>',
      '<section class="reader-chapter" id="chapter-02-&quot;b&quot;.md"><p>#### four</p>\n<p class="scene-break">* * *</p>\n</section>',
    ]);
  });

  const sized = (...lengths: number[]) => lengths.map((n, i) => ({ filename: `${i}.md`, title: '', content: 'x'.repeat(n) }));
  it.each([
    ['no chapters', sized(), 0],
    ['always the first', sized(90_000, 10), 1],
    ['short chapters until the limit is reached', sized(20_000, 30_000, 20_000, 5), 3],
    ['everything when short', sized(100, 100), 2],
  ])('first chapters to lay out: %s', (_name, chapters, count) => {
    expect(firstChapters(chapters, 60_000)).toBe(count);
  });
});

describe('text highlights', () => {
  function page(html: string) {
    const root = document.createElement('div');
    root.innerHTML = html;
    return root;
  }

  it('finds every occurrence literally and in any case, and clears back to plain text', () => {
    const root = page('<p>The end. THE END? <em>the</em> (end.)</p><p>a.b axb</p>');
    const original = root.innerHTML;
    const marks = highlightAll(root, 'the');
    expect(marks.map((m) => m.textContent)).toEqual(['The', 'THE', 'the']);
    expect(highlightAll(root, 'end.').map((m) => m.textContent)).toEqual(['end.', 'end.']);
    expect(highlightAll(root, 'a.b')).toHaveLength(1);
    markCurrent(marks, 1);
    clearHighlights(root);
    expect(root.innerHTML).toBe(original);
    expect(highlightAll(root, '   ')).toEqual([]);
  });

  it('marks one current match at a time', () => {
    const root = page('<p>x x x</p>');
    const marks = highlightAll(root, 'x');
    markCurrent(marks, 2);
    markCurrent(marks, 0);
    expect(marks.map((m) => m.classList.contains('reader-match-current'))).toEqual([true, false, false]);
  });
});
