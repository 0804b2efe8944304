import { describe, expect, it } from 'vitest';
import { renderBookMarkdown, renderMarkdown, safeTarget } from './markdownRender';

describe('safeTarget', () => {
  it.each([
    ['https://a.test/x', 'https://a.test/x'],
    ['HTTP://A.TEST', 'HTTP://A.TEST'],
    ['mailto:a@b.test', 'mailto:a@b.test'],
    ['irc://x', 'irc://x'],
    ['ircs://x', 'ircs://x'],
    ['xmpp:a@b', 'xmpp:a@b'],
    ['notes/outline.md', 'notes/outline.md'],
    ['#part', '#part'],
    ['javascript:alert(1)', ''],
    ['JavaScript:alert(1)', ''],
    [' \u0001javascript:alert(1)', ''],
    ['data:text/html,x', ''],
    ['file:///etc/passwd', ''],
    ['vbscript:x', ''],
  ])('%j → %j', (url, expected) => {
    expect(safeTarget(url)).toBe(expected);
  });
});

describe('renderMarkdown', () => {
  it.each([
    ['raw HTML stays literal text', 'a <b onclick="x()">tag</b>', '<p>a &lt;b onclick=&quot;x()&quot;&gt;tag&lt;/b&gt;</p>'],
    ['an HTML block stays literal text', '<script>alert(1)</script>', '<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>'],
    ['an unlisted scheme renders with an empty target', '[x](javascript:alert(1))', '<p><a href="">x</a></p>'],
    ['an entity-hidden scheme is caught too', '[x](javascript&#58;alert(1))', '<p><a href="">x</a></p>'],
    ['an autolink with a bad scheme', '<javascript:alert(1)>', '<p><a href="">javascript:alert(1)</a></p>'],
    ['an image with a bad scheme', '![alt](data:image/png;base64,xx)', '<p><img src="" alt="alt" /></p>'],
    ['allowed links stay', '[x](https://a.test) [y](../rel)', '<p><a href="https://a.test">x</a> <a href="../rel">y</a></p>'],
    ['tables are not a CommonMark construct', '| a | b |\n|---|---|', '<p>| a | b |\n|---|---|</p>'],
    ['bare addresses are not linked', 'see https://a.test', '<p>see https://a.test</p>'],
    ['no strikethrough', '~~x~~', '<p>~~x~~</p>'],
    ['headings 1 to 3 become bold paragraphs', '# One\n### Three', '<p class="md-heading">One</p><p class="md-heading">Three</p>'],
    ['headings 4 to 6 stay headings', '#### Four', '<h4>Four</h4>'],
    ['no line breaks between tags', '- a\n- b\n\n> q', '<ul><li>a</li><li>b</li></ul><blockquote><p>q</p></blockquote>'],
  ])('%s', (_name, markdown, html) => {
    expect(renderMarkdown(markdown).trim()).toBe(html);
  });
});

describe('renderBookMarkdown', () => {
  it.each([
    ['headings 1 to 3 stay headings', '# One\n\n## Two\n\n### Three', '<h1>One</h1>\n<h2>Two</h2>\n<h3>Three</h3>\n'],
    ['four hashes are text, hashes included', '#### Not a heading', '<p>#### Not a heading</p>\n'],
    ['lines join into one paragraph', 'one\ntwo\n\nthree', '<p>one\ntwo</p>\n<p>three</p>\n'],
    ['--- under a line is a scene break, not a heading', 'text\n---\nmore', '<p>text</p>\n<p class="scene-break">* * *</p>\n<p>more</p>\n'],
    ['* * * and *** are scene breaks', '* * *\n\n***', '<p class="scene-break">* * *</p>\n<p class="scene-break">* * *</p>\n'],
    ['indented text is a paragraph', '    indented prose', '<p>indented prose</p>\n'],
    ['emphasis and strong', '*a* **b** _c_ __d__', '<p><em>a</em> <strong>b</strong> <em>c</em> <strong>d</strong></p>\n'],
    ['raw HTML is text', '<b>x</b>', '<p>&lt;b&gt;x&lt;/b&gt;</p>\n'],
    ['unsafe link targets are emptied', '[x](javascript:alert(1))', '<p><a href="">x</a></p>\n'],
    ['web links stay', '[x](https://a.test)', '<p><a href="https://a.test">x</a></p>\n'],
  ])('%s', (_name, content, html) => {
    expect(renderBookMarkdown(content)).toBe(html);
  });
});
