/**
 * The page's own spelling underline: words of the visible part of the document that the checker
 * flags get the class `cm-spelling-error`. Checks run after a short pause, on the words in view,
 * and again whenever the language or the author's word lists change.
 */
import { RangeSetBuilder, StateEffect, StateField, type Extension } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view';
import { misspelledAmong, onSpellingChange } from './spellChecker';

/** Runs of letters with the apostrophes and hyphens inside them; the checker decides the rest. */
const WORD_RUN = /\p{L}[\p{L}\p{M}'’-]*/gu;
const PAUSE_MS = 150;

const underline = Decoration.mark({ class: 'cm-spelling-error' });
const setUnderlines = StateEffect.define<DecorationSet>();

const underlines = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setUnderlines)) return effect.value;
    return tr.docChanged ? value.map(tr.changes) : value;
  },
  provide: (field) => EditorView.decorations.from(field),
});

interface Found {
  from: number;
  to: number;
  word: string;
}

/** The words of the visible ranges, in document order. */
export function wordsIn(text: string, offset: number): Found[] {
  const found: Found[] = [];
  for (const match of text.matchAll(WORD_RUN)) {
    const word = match[0].replace(/['’-]+$/u, '');
    found.push({ from: offset + match.index, to: offset + match.index + word.length, word });
  }
  return found;
}

class SpellingPass {
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly unsubscribe: () => void;
  private destroyed = false;

  constructor(private readonly view: EditorView) {
    this.unsubscribe = onSpellingChange(() => this.schedule());
    this.schedule();
  }

  update(update: ViewUpdate) {
    if (update.docChanged || update.viewportChanged) this.schedule();
  }

  destroy() {
    this.destroyed = true;
    clearTimeout(this.timer);
    this.unsubscribe();
  }

  private schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.run(), PAUSE_MS);
  }

  private async run() {
    const { state } = this.view;
    const found = this.view.visibleRanges.flatMap(({ from, to }) => wordsIn(state.sliceDoc(from, to), from));
    const wrong = await misspelledAmong(found.map((entry) => entry.word));
    // A newer pass follows any change made meanwhile.
    if (this.destroyed || this.view.state.doc !== state.doc) return;
    const builder = new RangeSetBuilder<Decoration>();
    for (const entry of found) if (wrong.has(entry.word)) builder.add(entry.from, entry.to, underline);
    this.view.dispatch({ effects: setUnderlines.of(builder.finish()) });
  }
}

const underlineTheme = EditorView.baseTheme({
  // Longhands: the desktop window's WebKit drops this shorthand and draws no underline at all.
  '.cm-spelling-error': {
    textDecorationLine: 'underline',
    textDecorationStyle: 'wavy',
    textDecorationColor: '#e5484d',
    textDecorationSkipInk: 'none',
    textUnderlineOffset: '3px',
  },
});

/** Underlines the misspelt words in view. */
export function spellUnderline(): Extension {
  return [underlines, ViewPlugin.fromClass(SpellingPass), underlineTheme];
}
