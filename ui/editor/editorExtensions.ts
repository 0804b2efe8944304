/**
 * The full extension set of the Markdown editor, with compartments for the parts that change while
 * the editor lives (theme and font) so they reconfigure without recreating the view.
 */
import { history } from '@codemirror/commands';
import { highlightSelectionMatches, search } from '@codemirror/search';
import { Annotation, Compartment, EditorState, type Extension } from '@codemirror/state';
import {
  EditorView,
  crosshairCursor,
  drawSelection,
  dropCursor,
  highlightActiveLine,
  highlightSpecialChars,
  rectangularSelection,
  type ViewUpdate,
} from '@codemirror/view';
import type { Theme } from '../kit/preferences/themeStore';
import { lastEditTracker } from './EditorHandle';
import { hrLineDecoration } from './hrLineDecoration';
import { issueMarks } from './issueMarks';
import { editorKeymap } from './keymap';
import { markdownLanguageSupport } from './markdownStyle';
import { pasteURLAsLink } from './pasteLink';
import { spellUnderline, wordMenu, type WordMenuRequest } from './spelling';
import { editorFont, editorLayout, editorTheme } from './theme';

export const themeCompartment = new Compartment();
export const fontCompartment = new Compartment();

/** Marks the whole-document replacement that comes from the owner: never reported as a change. */
export const ownerReplacement = Annotation.define<boolean>();

export interface EditorListeners {
  /** A change made by the user or through the handle, with the new full text. */
  onDocChange(text: string): void;
  /** The selection was set; the text of the main selection. */
  onSelection(text: string): void;
  /** A right-click on a word: open the word popup for it. */
  onWordMenu?(request: WordMenuRequest): void;
}

function reportUpdates(listeners: EditorListeners): Extension {
  return EditorView.updateListener.of((update: ViewUpdate) => {
    const byUser = update.transactions.some((tr) => tr.docChanged && !tr.annotation(ownerReplacement));
    if (byUser) listeners.onDocChange(update.state.doc.toString());
    if (update.selectionSet) {
      const { from, to } = update.state.selection.main;
      listeners.onSelection(update.state.sliceDoc(from, to));
    }
  });
}

const contentAttributes = EditorView.contentAttributes.of({
  spellcheck: 'true',
  autocorrect: 'off',
  autocapitalize: 'off',
  'aria-label': 'Markdown writing editor',
});

export interface EditorSetup {
  theme: Theme;
  font: string;
  listeners: EditorListeners;
}

export function editorExtensions({ theme, font, listeners }: EditorSetup): Extension {
  return [
    highlightSpecialChars(),
    history(),
    drawSelection(),
    dropCursor(),
    EditorState.allowMultipleSelections.of(true),
    rectangularSelection(),
    crosshairCursor(),
    highlightActiveLine(),
    highlightSelectionMatches(),
    EditorView.lineWrapping,
    search({ top: true }),
    editorKeymap(),
    markdownLanguageSupport(),
    pasteURLAsLink(),
    hrLineDecoration(),
    issueMarks(),
    lastEditTracker(),
    contentAttributes,
    editorLayout(),
    themeCompartment.of(editorTheme(theme)),
    fontCompartment.of(editorFont(font)),
    reportUpdates(listeners),
    wordMenu((request) => listeners.onWordMenu?.(request)),
    spellUnderline(),
  ];
}
