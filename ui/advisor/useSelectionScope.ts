/**
 * Watches the editor's main selection every 200 ms: a selection of at least five words is what a
 * pass would review, anything less means the whole chapter.
 */
import { useEffect, useState } from 'react';
import type { EditorHandle } from '../editor';
import { countWords } from '../kit/words';
import { MIN_SELECTION_WORDS } from './advisorText';

/** `words` is the selection's word count, or null for the whole chapter. */
export interface PassScope {
  words: number | null;
}

export const SCOPE_POLL_MS = 200;

export function useSelectionScope(view: EditorHandle | null): PassScope {
  const [scope, setScope] = useState<PassScope>({ words: null });
  useEffect(() => {
    setScope({ words: null });
    if (!view) return;
    let last: { from: number; to: number } | null = null;
    const check = () => {
      const { from, to, empty } = view.selection();
      if (last && last.from === from && last.to === to) return;
      last = { from, to };
      const words = empty ? 0 : countWords(view.sliceText(from, to));
      setScope({ words: words >= MIN_SELECTION_WORDS ? words : null });
    };
    check();
    const timer = window.setInterval(check, SCOPE_POLL_MS);
    return () => window.clearInterval(timer);
  }, [view]);
  return scope;
}
