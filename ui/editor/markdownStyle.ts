/**
 * Markdown syntax styling for the editor: the language setup (GFM, subscript, superscript, emoji,
 * fenced code languages loaded on first use) and one highlight style per theme.
 */
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { languages } from '@codemirror/language-data';
import type { Extension } from '@codemirror/state';
import { tags } from '@lezer/highlight';
import type { Theme } from '../kit/preferences/themeStore';

interface Palette {
  heading: string;
  heading3: string;
  link: string;
  quote: string;
  code: string;
  markup: string;
  strike: string;
  keyword: string;
  string: string;
  comment: string;
  number: string;
}

const palettes: Record<Theme, Palette> = {
  dark: {
    heading: '#f0f0f5',
    heading3: '#ddddf5',
    link: '#818cf8',
    quote: '#8888aa',
    code: '#a5b4fc',
    markup: '#3f3f7a',
    strike: '#8888aa',
    keyword: '#c4b5fd',
    string: '#5eead4',
    comment: '#6b6b9a',
    number: '#fcd34d',
  },
  light: {
    heading: '#1A1A1A',
    heading3: '#2A2A2A',
    link: '#4F46E5',
    quote: '#6B6B6B',
    code: '#4F46E5',
    markup: '#9A9485',
    strike: '#6B6B6B',
    keyword: '#6d28d9',
    string: '#0f766e',
    comment: '#8a8475',
    number: '#b45309',
  },
};

function highlightStyle(theme: Theme): HighlightStyle {
  const c = palettes[theme];
  return HighlightStyle.define([
    { tag: tags.heading1, color: c.heading, fontWeight: 'bold', fontSize: '1.5em' },
    { tag: tags.heading2, color: c.heading, fontWeight: 'bold', fontSize: '1.3em' },
    { tag: tags.heading3, color: c.heading3, fontWeight: 'bold', fontSize: '1.1em' },
    { tag: tags.emphasis, fontStyle: 'italic' },
    { tag: tags.strong, fontWeight: 'bold' },
    { tag: [tags.link, tags.url], color: c.link },
    { tag: tags.quote, color: c.quote, fontStyle: 'italic' },
    { tag: tags.monospace, color: c.code },
    { tag: [tags.processingInstruction, tags.meta], color: c.markup },
    { tag: tags.strikethrough, textDecoration: 'line-through', color: c.strike },
    // Tokens of fenced code in a named language.
    { tag: [tags.keyword, tags.operatorKeyword, tags.modifier], color: c.keyword },
    { tag: [tags.string, tags.regexp], color: c.string },
    { tag: [tags.comment, tags.lineComment, tags.blockComment], color: c.comment, fontStyle: 'italic' },
    { tag: [tags.number, tags.bool, tags.null, tags.atom], color: c.number },
  ]);
}

const styles: Record<Theme, Extension> = {
  dark: syntaxHighlighting(highlightStyle('dark')),
  light: syntaxHighlighting(highlightStyle('light')),
};

/** The Markdown styling of one theme. */
export function markdownHighlighting(theme: Theme): Extension {
  return styles[theme];
}

/**
 * Markdown with GFM, subscript, superscript and emoji, list and quote continuation on Enter and
 * marker removal on Backspace. The stock URL paste is replaced by the stricter one of pasteLink.ts,
 * and HTML tag completion is off (the editor offers no completion).
 */
export function markdownLanguageSupport(): Extension {
  return markdown({
    base: markdownLanguage,
    codeLanguages: languages,
    pasteURLAsLink: false,
    completeHTMLTags: false,
  });
}
