/**
 * The page's spell checker. The system's Hunspell dictionaries answer in the backend, a batch of
 * words per request, so nothing is parsed on the page and typing never waits for a check; the
 * verdicts are kept per language and word. The words the author added or ignored and the story's
 * names (`spellingWordsStore`) are accepted here, so a change to them shows at once.
 */
import { api } from '../../api/client';
import { acceptedWords, spellingWordsStore } from '../../api/spellingWords';
import { WORD_PATTERN } from './wordChoice';

export interface SpellingAnswer {
  misspelled: boolean;
  /** Best first, at most 6. */
  suggestions: string[];
}

/** The language checked before a project's own has loaded. */
const FALLBACK_LANGUAGE = 'en_US';
/** The most words the backend checks in one request. */
const BATCH = 5000;

const texts = { fallback: 'Spell checking failed.', unreachable: 'Could not check spelling.' };

/** Per language: each word's verdict from the dictionary alone (true when misspelt). */
const verdicts = new Map<string, Map<string, boolean>>();
const answers = new Map<string, Promise<SpellingAnswer>>();

let acceptedFrom: unknown = null;
let accepted = new Set<string>();

function currentLanguage(): string {
  return spellingWordsStore.get().language ?? FALLBACK_LANGUAGE;
}

function acceptedSet(): Set<string> {
  const words = spellingWordsStore.get();
  if (acceptedFrom !== words) {
    acceptedFrom = words;
    accepted = new Set(acceptedWords(words));
  }
  return accepted;
}

/** A word the author's lists accept: as listed, in lower case, or with a possessive ending. */
export function isAccepted(word: string, list: ReadonlySet<string>): boolean {
  const stem = word.replace(/['’]s$/u, '');
  return [word, stem].some((form) => list.has(form) || list.has(form.toLowerCase()));
}

function verdictsFor(language: string): Map<string, boolean> {
  let known = verdicts.get(language);
  if (!known) verdicts.set(language, (known = new Map()));
  return known;
}

/**
 * The words among `words` to underline in the current language: checkable, unknown to the
 * dictionary and not accepted by the author's lists. A failed check underlines nothing.
 */
export async function misspelledAmong(words: Iterable<string>): Promise<Set<string>> {
  const language = currentLanguage();
  const known = verdictsFor(language);
  // Accepted words are asked too: a name taken off a profile is then flagged without a request.
  const candidates = [...new Set(words)].filter((word) => WORD_PATTERN.test(word));
  const unknown = candidates.filter((word) => !known.has(word));
  try {
    for (let start = 0; start < unknown.length; start += BATCH) {
      const batch = unknown.slice(start, start + BATCH);
      const reply = await api.post<{ misspelled?: unknown }>('/api/spelling/check', { language, words: batch }, texts);
      const wrong = new Set(Array.isArray(reply?.misspelled) ? reply.misspelled : []);
      for (const word of batch) known.set(word, wrong.has(word));
    }
  } catch {
    return new Set();
  }
  const now = acceptedSet();
  return new Set(candidates.filter((word) => known.get(word) && !isAccepted(word, now)));
}

/** Whether `word` is misspelt, with the dictionary's suggestions (best first, at most 6). */
export function checkSpelling(word: string): Promise<SpellingAnswer> {
  const none: SpellingAnswer = { misspelled: false, suggestions: [] };
  if (!WORD_PATTERN.test(word) || isAccepted(word, acceptedSet())) return Promise.resolve(none);
  const language = currentLanguage();
  const key = `${language}\n${word}`;
  let answer = answers.get(key);
  if (!answer) {
    answer = api
      .post<{ misspelled?: unknown; suggestions?: unknown }>('/api/spelling/suggest', { language, word }, texts)
      .then((reply) => ({
        misspelled: reply?.misspelled === true,
        suggestions: Array.isArray(reply?.suggestions)
          ? reply.suggestions.filter((entry): entry is string => typeof entry === 'string').slice(0, 6)
          : [],
      }))
      .catch(() => {
        answers.delete(key); // asked again next time
        return none;
      });
    answers.set(key, answer);
  }
  return answer;
}

/** Calls `listener` whenever the language or the accepted words change; returns the unsubscribe. */
export function onSpellingChange(listener: () => void): () => void {
  return spellingWordsStore.subscribe(listener);
}
