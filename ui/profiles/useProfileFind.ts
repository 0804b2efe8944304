/** The find state of the profile editor: the bar, its texts, the matches and the active one. */
import { useEffect, useMemo, useRef, useState } from 'react';
import { findMatches, matchInShownText, replaceAllMatches, replaceMatch, type Match } from './profileFind';
import type { ProfileRecord } from './profileRecord';

/**
 * Shows a match inside the input that edits its field, on the next frame: the field is scrolled
 * to and outlined, the match selected in it. Focus stays in the find bar, so the next key never
 * lands on the author's text.
 */
export function revealMatch(match: Match) {
  requestAnimationFrame(() => {
    const inputs = [...document.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>('[data-pb-field]')];
    for (const node of inputs) node.removeAttribute('data-pb-find-match');
    const input = inputs.find((node) => node.getAttribute('data-pb-field') === match.field);
    if (!input) return;
    input.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    input.setAttribute('data-pb-find-match', '');
    const range = matchInShownText(match, input.value);
    if (range) input.setSelectionRange(range.start, range.end);
  });
}

export function useProfileFind(record: ProfileRecord | null, type: string, onReplace: (record: ProfileRecord) => void) {
  const [on, setOn] = useState(false);
  const [query, setQuery] = useState('');
  const [replacement, setReplacement] = useState('');
  const [matchCase, setMatchCase] = useState(false);
  const [active, setActive] = useState<number | null>(null);
  const afterReplace = useRef<number | null>(null);
  const findInput = useRef<HTMLInputElement>(null);

  const matches = useMemo(() => findMatches(record, type, query, matchCase), [record, type, query, matchCase]);
  const filename = record?.filename ?? null;

  useEffect(() => setActive(null), [query, matchCase, filename]);

  // After a replacement the same position holds the next occurrence.
  useEffect(() => {
    const index = afterReplace.current;
    if (index === null) return;
    afterReplace.current = null;
    if (matches.length === 0) {
      setActive(null);
      return;
    }
    const next = index >= matches.length ? 0 : index;
    setActive(next);
    revealMatch(matches[next]);
  }, [matches]);

  // Typing can leave fewer matches than the active position.
  const shownActive = active !== null && active < matches.length ? active : null;

  return {
    on,
    query,
    replacement,
    matchCase,
    active: shownActive,
    matches,
    findInput,
    setQuery,
    setReplacement,
    setMatchCase,
    open() {
      setOn(true);
      requestAnimationFrame(() => findInput.current?.select());
    },
    close() {
      for (const node of document.querySelectorAll('[data-pb-find-match]')) node.removeAttribute('data-pb-find-match');
      setOn(false);
    },
    findNext() {
      if (matches.length === 0) return;
      const next = shownActive === null ? 0 : (shownActive + 1) % matches.length;
      setActive(next);
      revealMatch(matches[next]);
    },
    replace() {
      if (!record || matches.length === 0) return;
      const index = shownActive ?? 0;
      afterReplace.current = index;
      onReplace(replaceMatch(record, matches[index], replacement));
    },
    replaceAll() {
      if (!record || matches.length === 0) return;
      setActive(null);
      onReplace(replaceAllMatches(record, matches, replacement));
    },
  };
}

export type ProfileFind = ReturnType<typeof useProfileFind>;
