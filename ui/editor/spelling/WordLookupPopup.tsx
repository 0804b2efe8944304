/**
 * `WordLookupPopup`: the editor's right-click menu for a word: spelling corrections from the
 * project language's dictionary, the choice to add a flagged word to a dictionary or ignore it,
 * and synonyms and related words from the offline thesaurus. Choosing an entry hands it to the
 * owner; a press outside or Escape closes the popup without a change.
 */
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { failureText } from '../../api/client';
import { addSpellingWord, ignoreSpellingWord, spellingWordsStore, type WordList } from '../../api/spellingWords';
import { checkSpelling } from './spellChecker';
import { relatedWords } from './wordChoice';
import { lookUpWord } from './wordsApi';

export interface WordLookupPopupProps {
  word: string;
  /** The screen point of the right-click. */
  x: number;
  y: number;
  onChoose(entry: string): void;
  onClose(): void;
}

const EDGE = 8;

/** Moves a box at `point` so that it stays `EDGE` px inside the window. */
export function placeInside(point: { x: number; y: number }, size: { width: number; height: number }, window: { width: number; height: number }) {
  let left = point.x;
  let top = point.y;
  if (left + size.width > window.width - EDGE) left = window.width - size.width - EDGE;
  if (top + size.height > window.height - EDGE) top = window.height - size.height - EDGE;
  return { left: Math.max(left, EDGE), top: Math.max(top, EDGE) };
}

function Heading({ label, word }: { label: string; word: string }) {
  return (
    <div className="px-3 pb-1 pt-2 text-[11px] uppercase tracking-wide text-[var(--color-text-muted)]">
      {label} <span className="normal-case text-[var(--color-accent)]">{word}</span>
    </div>
  );
}

function Entry({ children, onChoose, strong = false }: { children: string; onChoose(entry: string): void; strong?: boolean }) {
  return (
    <button
      type="button"
      className={`block w-full px-3 py-1 text-left text-sm hover:bg-[var(--color-bg-surface)] ${strong ? 'font-medium' : ''}`}
      onMouseDown={(event) => event.preventDefault()}
      onClick={() => onChoose(children)}
    >
      {children}
    </button>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div role="group" aria-label={title}>
      <div className="px-3 pt-1 text-[11px] text-[var(--color-text-muted)]">{title}</div>
      {children}
    </div>
  );
}

/** Adding a flagged word to a dictionary, or ignoring it until the app closes. */
function KeepWord({ word, onDone }: { word: string; onDone(): void }) {
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  async function add(list: WordList) {
    setBusy(true);
    setError('');
    try {
      await addSpellingWord(word, list);
      onDone();
    } catch (failure) {
      setError(failureText(failure));
      setBusy(false);
    }
  }
  const action = 'block w-full px-3 py-1 text-left text-sm text-[var(--color-text-muted)] hover:bg-[var(--color-bg-surface)] disabled:opacity-50';
  return (
    <div role="group" aria-label="Keep this word" className="pt-1">
      <button type="button" className={action} disabled={busy} onMouseDown={(e) => e.preventDefault()} onClick={() => void add('project')}>
        Add to project dictionary
      </button>
      <button type="button" className={action} disabled={busy} onMouseDown={(e) => e.preventDefault()} onClick={() => void add('personal')}>
        Add to my dictionary
      </button>
      <button
        type="button"
        className={action}
        disabled={busy}
        onMouseDown={(e) => e.preventDefault()}
        onClick={() => {
          ignoreSpellingWord(word);
          onDone();
        }}
      >
        Ignore
      </button>
      {error && (
        <p role="alert" className="px-3 py-1 text-xs text-red-400">
          {error}
        </p>
      )}
    </div>
  );
}

export function WordLookupPopup({ word, x, y, onChoose, onClose }: WordLookupPopupProps) {
  const box = useRef<HTMLDivElement>(null);
  const [misspelled, setMisspelled] = useState(false);
  const [missingThesaurus, setMissingThesaurus] = useState('');
  const [corrections, setCorrections] = useState<string[]>([]);
  const [synonyms, setSynonyms] = useState<string[]>([]);
  const [related, setRelated] = useState<string[]>([]);
  const [loading, setLoading] = useState(true);
  const [place, setPlace] = useState({ left: x, top: y });

  useEffect(() => {
    let current = true;
    setMisspelled(false);
    setMissingThesaurus('');
    setCorrections([]);
    setSynonyms([]);
    setRelated([]);
    setLoading(true);
    void checkSpelling(word).then((answer) => {
      if (!current) return;
      setMisspelled(answer.misspelled);
      setCorrections(answer.misspelled ? answer.suggestions : []);
    });
    void lookUpWord(word, spellingWordsStore.get().language).then((found) => {
      if (!current) return;
      setMissingThesaurus(found.missing ?? '');
      setSynonyms(found.synonyms);
      setRelated(relatedWords(found.synonyms, found.related));
      setLoading(false);
    });
    return () => {
      current = false;
    };
  }, [word]);

  useLayoutEffect(() => {
    const rect = box.current?.getBoundingClientRect();
    if (!rect) return;
    const next = placeInside({ x, y }, rect, { width: window.innerWidth, height: window.innerHeight });
    setPlace((was) => (was.left === next.left && was.top === next.top ? was : next));
  });

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      onClose();
    };
    document.addEventListener('mousedown', onPress, true);
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('mousedown', onPress, true);
      document.removeEventListener('keydown', onKey, true);
    };
  }, [onClose]);

  return (
    <div
      ref={box}
      role="menu"
      aria-label={`Word lookup: ${word}`}
      style={{ left: place.left, top: place.top }}
      className="fixed z-[100] max-h-[20rem] min-w-[200px] max-w-[280px] overflow-y-auto rounded-md border border-[var(--color-border)] bg-[var(--color-bg-panel)] pb-2 text-[var(--color-text-primary)] shadow-2xl shadow-black/40"
    >
      {misspelled && (
        <div className="border-b border-[var(--color-border)] pb-1">
          <Heading label="Spellcheck" word={word} />
          {corrections.map((entry) => (
            <Entry key={entry} onChoose={onChoose} strong>
              {entry}
            </Entry>
          ))}
          <KeepWord word={word} onDone={onClose} />
        </div>
      )}
      <Heading label="Thesaurus" word={word} />
      {loading ? (
        <p className="px-3 py-1 text-sm text-[var(--color-text-muted)]">Looking up synonyms…</p>
      ) : missingThesaurus ? (
        <p className="px-3 py-1 text-sm text-[var(--color-text-muted)]">{missingThesaurus}</p>
      ) : synonyms.length === 0 && related.length === 0 ? (
        <p className="px-3 py-1 text-sm text-[var(--color-text-muted)]">No synonyms found for “{word}”.</p>
      ) : (
        <>
          {synonyms.length > 0 && (
            <Section title="Synonyms">
              {synonyms.map((entry) => (
                <Entry key={entry} onChoose={onChoose}>
                  {entry}
                </Entry>
              ))}
            </Section>
          )}
          {related.length > 0 && (
            <Section title="Related">
              {related.map((entry) => (
                <Entry key={entry} onChoose={onChoose}>
                  {entry}
                </Entry>
              ))}
            </Section>
          )}
        </>
      )}
    </div>
  );
}
