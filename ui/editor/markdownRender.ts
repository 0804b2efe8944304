/**
 * CommonMark to HTML for the preview and for reader mode: raw HTML stays literal text, and a link
 * or image target survives only when it is relative or uses an allowed scheme; any other becomes
 * empty.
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

/** A CommonMark renderer with raw HTML off and every link and image target judged. */
function safeRenderer(): ReturnType<typeof MarkdownIt> {
  const renderer = new MarkdownIt('commonmark', { html: false });
  // Every target is kept as a link here and judged by sanitiseTargets, so a refused one renders
  // with an empty target instead of as bracketed text.
  renderer.validateLink = () => true;
  renderer.core.ruler.push('safe_targets', (state) => {
    sanitiseTargets(state.tokens);
  });
  return renderer;
}

const md = safeRenderer();

// Headings of levels 1 to 3 read as bold paragraphs in a chat bubble.
const SMALL_HEADINGS = new Set(['h1', 'h2', 'h3']);
md.renderer.rules.heading_open = (tokens, idx, options, _env, self) =>
  SMALL_HEADINGS.has(tokens[idx].tag) ? '<p class="md-heading">' : self.renderToken(tokens, idx, options);
md.renderer.rules.heading_close = (tokens, idx, options, _env, self) =>
  SMALL_HEADINGS.has(tokens[idx].tag) ? '</p>\n' : self.renderToken(tokens, idx, options);

/**
 * The HTML of a Markdown text. The line breaks the renderer puts between tags are dropped so that
 * a copied selection holds no stray blank lines (text never contains a raw `>`: it is escaped).
 */
export function renderMarkdown(content: string): string {
  return md.render(content).replace(/>\n(?=<)/g, '>');
}

const documentRenderer = safeRenderer();

/** The HTML of a document read as a whole (a pipeline artifact): headings, rules and all. */
export function renderDocumentMarkdown(content: string): string {
  return documentRenderer.render(content);
}

// A book page: "---" is always a scene break (never a heading underline), indentation is no
// code, and four or more "#" are ordinary text.
const book = safeRenderer().disable(['lheading', 'code']);
book.core.ruler.after('block', 'book_headings', (state) => {
  const tokens = state.tokens;
  for (let i = 0; i < tokens.length; i++) {
    if (tokens[i].type !== 'heading_open' || Number(tokens[i].tag.slice(1)) <= 3) continue;
    tokens[i].type = 'paragraph_open';
    tokens[i].tag = 'p';
    tokens[i + 1].content = `${tokens[i].markup} ${tokens[i + 1].content}`;
    tokens[i + 2].type = 'paragraph_close';
    tokens[i + 2].tag = 'p';
  }
});
book.renderer.rules.hr = () => '<p class="scene-break">* * *</p>\n';

/** The HTML of a chapter as a book shows it: headings 1 to 3, paragraphs and scene breaks. */
export function renderBookMarkdown(content: string): string {
  return book.render(content);
}
