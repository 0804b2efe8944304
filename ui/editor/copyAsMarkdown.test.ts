// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyAsMarkdown, nodeToMarkdown } from './copyAsMarkdown';
import { renderMarkdown } from './markdownRender';

function fragment(html: string): HTMLElement {
  const host = document.createElement('div');
  host.innerHTML = html;
  return host;
}

const markdownOf = (html: string) => Array.from(fragment(html).childNodes, nodeToMarkdown).join('');

describe('nodeToMarkdown', () => {
  it.each([
    ['plain text', 'just words', 'just words'],
    ['strong and b', '<strong>a</strong><b>b</b>', '**a****b**'],
    ['em and i', '<em>a</em> <i>b</i>', '*a* *b*'],
    ['u', '<u>a</u>', '<u>a</u>'],
    ['code', '<code>x()</code>', '`x()`'],
    ['empty inline elements give nothing', '<strong></strong><em></em><code></code><u></u><p></p>', ''],
    ['br', 'a<br>b', 'a\nb'],
    ['hr', '<hr>', '\n\n---\n\n'],
    ['paragraph', '<p>text</p>', 'text\n\n'],
    ['heading element', '<h4>Title</h4>', '**Title**\n\n'],
    ['blockquote keeps empty lines empty', '<blockquote><p>a</p><p>b</p></blockquote>', '> a\n\n> b\n\n\n\n'],
    ['bullet list', '<ul><li>a</li><li>b</li></ul>', '- a\n- b\n\n'],
    ['every numbered item copies as 1.', '<ol start="3"><li>a</li><li>b</li></ol>', '1. a\n1. b\n\n'],
    ['loose list items lose trailing breaks', '<ul><li><p>a</p></li></ul>', '- a\n\n'],
    ['a link copies as its text', '<a href="https://a.test">site</a>', 'site'],
    ['bold and italic classes', '<span class="font-semibold italic">x</span>', '***x***'],
    ['bold class', '<span class="font-bold">x</span>', '**x**'],
    ['italic class', '<span class="italic">x</span>', '*x*'],
    ['other elements pass their text through', '<span class="text-sm">x</span><div>y</div>', 'xy'],
    ['comments give nothing', 'a<!-- c -->b', 'ab'],
  ])('%s', (_name, html, expected) => {
    expect(markdownOf(html)).toBe(expected);
  });
});

describe('copyAsMarkdown', () => {
  afterEach(() => {
    window.getSelection()?.removeAllRanges();
    document.body.innerHTML = '';
  });

  function selectAllOf(markdown: string) {
    const host = fragment(renderMarkdown(markdown));
    document.body.append(host);
    const range = document.createRange();
    range.selectNodeContents(host);
    const selection = window.getSelection()!;
    selection.removeAllRanges();
    selection.addRange(range);
    return { host, selection };
  }

  function copy(selection: Selection | null) {
    const setData = vi.fn();
    const preventDefault = vi.fn();
    const handled = copyAsMarkdown({ clipboardData: { setData }, preventDefault }, selection);
    return { handled, setData, preventDefault };
  }

  it('copies a paragraph, a list and a quote with one empty line between blocks', () => {
    const { selection } = selectAllOf('Some **bold** text.\n\n- one\n- two\n\n> quoted\n> lines');
    const { handled, setData, preventDefault } = copy(selection);
    expect(handled).toBe(true);
    expect(setData).toHaveBeenCalledExactlyOnceWith('text/plain', 'Some **bold** text.\n\n- one\n- two\n\n> quoted\n> lines');
    expect(preventDefault).toHaveBeenCalled();
  });

  it('copies a heading as a plain paragraph line and a link as its text', () => {
    const { selection } = selectAllOf('# Title\n\nSee [the site](https://a.test).');
    expect(copy(selection).setData).toHaveBeenCalledWith('text/plain', 'Title\n\nSee the site.');
  });

  it('copies numbered items as 1.', () => {
    const { selection } = selectAllOf('3. a\n4. b');
    expect(copy(selection).setData).toHaveBeenCalledWith('text/plain', '1. a\n1. b');
  });

  it('leaves plain words unchanged when the selection is inside one paragraph', () => {
    const { host, selection } = selectAllOf('alpha beta gamma');
    const text = host.querySelector('p')!.firstChild!;
    const range = document.createRange();
    range.setStart(text, 6);
    range.setEnd(text, 10);
    selection.removeAllRanges();
    selection.addRange(range);
    expect(copy(selection).setData).toHaveBeenCalledWith('text/plain', 'beta');
  });

  it('leaves the copy to the web view without a selection or with only blanks', () => {
    const { host, selection } = selectAllOf('text');
    selection.collapse(host, 0);
    expect(copy(selection)).toMatchObject({ handled: false });
    expect(copy(null)).toMatchObject({ handled: false });
    const blank = fragment('<p>   </p>');
    document.body.append(blank);
    const range = document.createRange();
    range.selectNodeContents(blank);
    selection.removeAllRanges();
    selection.addRange(range);
    const result = copy(selection);
    expect(result.handled).toBe(false);
    expect(result.preventDefault).not.toHaveBeenCalled();
  });
});
