import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { handlePreviewClick, MarkdownPreview } from './MarkdownPreview';

afterEach(cleanup);

describe('MarkdownPreview', () => {
  it('renders raw HTML and pipe tables as text', () => {
    const { container } = render(<MarkdownPreview content={'<em>x</em>\n\n| a | b |'} />);
    expect(container.querySelector('em')).toBeNull();
    expect(container.textContent).toContain('<em>x</em>');
    expect(container.textContent).toContain('| a | b |');
  });

  it('never lets a link click navigate the page', () => {
    const { container } = render(<MarkdownPreview content="[rel](notes/x.md)" />);
    const link = container.querySelector('a')!;
    expect(fireEvent.click(link)).toBe(false);
  });
});

describe('handlePreviewClick', () => {
  function clickOn(html: string) {
    const host = document.createElement('div');
    host.innerHTML = html;
    const target = host.querySelector('[data-target]') ?? host.firstElementChild!;
    const preventDefault = vi.fn();
    const open = vi.fn();
    handlePreviewClick({ target, preventDefault } as never, open);
    return { preventDefault, open };
  }

  it.each([
    ['a web link opens outside', '<a href="https://a.test">x</a>', 'https://a.test'],
    ['a mail link opens outside', '<a href="mailto:a@b.test">x</a>', 'mailto:a@b.test'],
    ['a click on text inside a link', '<a href="http://a.test"><em data-target>x</em></a>', 'http://a.test'],
  ])('%s', (_name, html, url) => {
    const { preventDefault, open } = clickOn(html);
    expect(preventDefault).toHaveBeenCalled();
    expect(open).toHaveBeenCalledWith(url);
  });

  it.each([
    ['a relative link', '<a href="notes/x.md">x</a>'],
    ['an emptied target', '<a href="">x</a>'],
    ['an irc link', '<a href="irc://x">x</a>'],
  ])('%s is stopped and opens nothing', (_name, html) => {
    const { preventDefault, open } = clickOn(html);
    expect(preventDefault).toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
  });

  it('leaves clicks outside links alone', () => {
    const { preventDefault } = clickOn('<p>text</p>');
    expect(preventDefault).not.toHaveBeenCalled();
  });
});
