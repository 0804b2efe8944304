/**
 * The editor's look: shared layout (text column, inset, no gutters), the find panel in the
 * application's colour roles, and the colours of the dark and light themes.
 */
import type { Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import type { Theme } from '../kit/preferences/themeStore';
import { markdownHighlighting } from './markdownStyle';

interface Colours {
  background: string;
  text: string;
  cursor: string;
  selection: string;
  selectionMatch: string;
  activeLine: string;
}

const colours: Record<Theme, Colours> = {
  dark: {
    background: '#070724',
    text: '#f0f0f5',
    cursor: '#6366f1',
    selection: '#3a5bbf',
    selectionMatch: '#1e3464',
    activeLine: '#0d0d2b',
  },
  light: {
    background: '#F4F1EA',
    text: '#1A1A1A',
    cursor: '#6366f1',
    selection: '#c7d2fe',
    selectionMatch: '#e0e7ff',
    activeLine: '#EAE6DC',
  },
};

function colourTheme(theme: Theme): Extension {
  const c = colours[theme];
  return EditorView.theme(
    {
      '&': { backgroundColor: c.background, color: c.text },
      '.cm-content': { caretColor: c.cursor },
      '.cm-cursor, .cm-dropCursor': { borderLeftColor: c.cursor },
      '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection':
        { backgroundColor: c.selection },
      '.cm-selectionMatch': { backgroundColor: c.selectionMatch },
      '.cm-activeLine': { backgroundColor: c.activeLine },
    },
    { dark: theme === 'dark' },
  );
}

const field = {
  backgroundColor: 'var(--color-bg-surface)',
  color: 'var(--color-text-primary)',
  border: '1px solid var(--color-border)',
  borderRadius: '4px',
  fontSize: '12px',
  backgroundImage: 'none',
  outline: 'none',
};

const accentBorder = { borderColor: 'var(--color-accent)' };

const sharedTheme = EditorView.theme({
  '&': { height: '100%', fontSize: '16px' },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { lineHeight: '1.8', overflowY: 'auto' },
  '.cm-content': {
    boxSizing: 'border-box',
    maxWidth: '48rem',
    width: '100%',
    margin: '0 auto',
    padding: '2rem 1rem',
  },
  '.cm-gutters': { display: 'none' },
  '.cm-panels': {
    backgroundColor: 'var(--color-bg-panel)',
    color: 'var(--color-text-primary)',
    fontSize: '12px',
  },
  '.cm-panels.cm-panels-top': { borderBottom: '1px solid var(--color-border)' },
  '.cm-panels.cm-panels-bottom': { borderTop: '1px solid var(--color-border)' },
  '.cm-search': { fontSize: '12px' },
  '.cm-search label, .cm-panel.cm-gotoLine label': { color: 'var(--color-text-muted)', fontSize: '12px' },
  '.cm-textfield': field,
  '.cm-button': field,
  '.cm-textfield:focus, .cm-textfield:hover, .cm-button:focus, .cm-button:hover': accentBorder,
  '.cm-panel button[name=close]': { color: 'var(--color-text-muted)', fontSize: '14px', cursor: 'pointer' },
  '.cm-panel button[name=close]:hover': { color: 'var(--color-text-primary)' },
  '.cm-searchMatch': { backgroundColor: 'rgba(99, 102, 241, 0.25)', outline: '1px solid rgba(99, 102, 241, 0.5)' },
  '.cm-searchMatch.cm-searchMatch-selected': { backgroundColor: 'rgba(99, 102, 241, 0.5)' },
});

/** Everything of the look that changes with the theme. */
export function editorTheme(theme: Theme): Extension {
  return [colourTheme(theme), markdownHighlighting(theme)];
}

/** The look shared by both themes. */
export function editorLayout(): Extension {
  return sharedTheme;
}

/** Applies the chosen font-family list to every line of the document. */
export function editorFont(font: string): Extension {
  return EditorView.theme({ '.cm-content': { fontFamily: font } });
}
