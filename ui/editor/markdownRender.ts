/**
 * CommonMark to HTML for the preview: raw HTML stays literal text, and a link or image target
 * survives only when it is relative or uses an allowed scheme; any other becomes empty.
 */
import MarkdownIt from 'markdown-it';
import type { Token } from 'markdown-it';

const ALLOWED_SCHEMES = new Set(['http', 'https', 'irc', 'ircs', 'mailto', 'xmpp']);

/** The target itself when relative or of an allowed scheme (any case), else the empty text. */
export function safeTarget(url: string): string {
  // Browsers ignore leading control characters and blanks before a scheme.
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(url.replace(/^[\u0000-\u0020]+/, ''));
  if (!scheme) return url;
  return ALLOWED_SCHEMES.has(scheme[1].toLowerCase()) ? url : '';
}

function sanitiseTargets(tokens: Token[]): void {
  for (const token of tokens) {
    if (token.type === 'link_open') token.attrSet('href', safeTarget(String(token.attrGet('href') ?? '')));
    if (token.type === 'image') token.attrSet('src', safeTarget(String(token.attrGet('src') ?? '')));
    if (token.children) sanitiseTargets(token.children);
  }
}

const md = new MarkdownIt('commonmark', { html: false });
// Every target is kept as a link here and judged by sanitiseTargets, so a refused one renders
// with an empty target instead of as bracketed text.
md.validateLink = () => true;
md.core.ruler.push('safe_targets', (state) => {
  sanitiseTargets(state.tokens);
});

// Headings of levels 1 to 3 read as bold paragraphs in a chat bubble (unless a document asks to
// keep its heading levels).
const SMALL_HEADINGS = new Set(['h1', 'h2', 'h3']);
const compact = (tag: string, env: object | undefined) => !(env as RenderOptions | undefined)?.keepHeadings && SMALL_HEADINGS.has(tag);
md.renderer.rules.heading_open = (tokens, idx, options, env, self) =>
  compact(tokens[idx].tag, env) ? '<p class="md-heading">' : self.renderToken(tokens, idx, options);
md.renderer.rules.heading_close = (tokens, idx, options, env, self) =>
  compact(tokens[idx].tag, env) ? '</p>\n' : self.renderToken(tokens, idx, options);

export interface RenderOptions {
  /** Render headings as h1–h3 (a document) instead of bold paragraphs (a chat bubble). */
  keepHeadings?: boolean;
}

/**
 * The HTML of a Markdown text. The line breaks the renderer puts between tags are dropped so that
 * a copied selection holds no stray blank lines (text never contains a raw `>`: it is escaped).
 */
export function renderMarkdown(content: string, options: RenderOptions = {}): string {
  return md.render(content, { ...options }).replace(/>\n(?=<)/g, '>');
}
