/**
 * The words spelling must accept for the open project, and its language: the project's own
 * dictionary (`dictionary.txt`), the author's personal one, the story's names from the profiles,
 * and the words ignored for this session. The page's checker and the host window's checker both
 * follow this store, so a word added here stops being flagged in both at once.
 */
import { api } from './client';
import { setHostSpelling } from './host';
import { createStore, useStore } from './store';

export type WordList = 'project' | 'personal';

export interface SpellingWords {
  /** The open project's root, or null before one opens. */
  projectPath: string | null;
  /** A tag such as "en_US"; null until the project's words have loaded. */
  language: string | null;
  project: string[];
  personal: string[];
  names: string[];
  /** Ignored until the app closes. */
  ignored: string[];
}

const empty: SpellingWords = { projectPath: null, language: null, project: [], personal: [], names: [], ignored: [] };

export const spellingWordsStore = createStore<SpellingWords>(empty);

interface WordsReply {
  language?: unknown;
  project?: unknown;
  personal?: unknown;
  names?: unknown;
}

function texts(list: unknown): string[] {
  return Array.isArray(list) ? list.filter((word): word is string => typeof word === 'string') : [];
}

/** Every word the checkers accept beyond their dictionary. */
export function acceptedWords(words: SpellingWords): string[] {
  return [...new Set([...words.project, ...words.personal, ...words.names, ...words.ignored])];
}

function take(projectPath: string, reply: WordsReply) {
  const now = spellingWordsStore.get();
  if (now.projectPath !== projectPath) return; // another project opened meanwhile
  const next: SpellingWords = {
    ...now,
    language: typeof reply.language === 'string' ? reply.language : now.language,
    project: texts(reply.project),
    personal: texts(reply.personal),
    names: texts(reply.names),
  };
  spellingWordsStore.set(next);
  void setHostSpelling(next.language, acceptedWords(next));
}

const failure = { fallback: 'Failed to load the spelling words.', unreachable: 'Could not load the spelling words.' };

/** Loads the words of the project now open (again after a profile or the settings changed). */
export async function loadSpellingWords(projectPath: string): Promise<void> {
  const now = spellingWordsStore.get();
  if (now.projectPath !== projectPath) spellingWordsStore.set({ ...empty, projectPath, ignored: now.ignored });
  try {
    take(projectPath, await api.get<WordsReply>('/api/spelling/words', failure, { project_path: projectPath }));
  } catch {
    // Spelling goes on with the dictionary alone; the next load tries again.
  }
}

/** Reloads the open project's words, if any: after a profile save or a settings change. */
export function refreshSpellingWords(): Promise<void> {
  const { projectPath } = spellingWordsStore.get();
  return projectPath ? loadSpellingWords(projectPath) : Promise.resolve();
}

/** Adds a word to the project's or the author's dictionary; throws the text to show on failure. */
export async function addSpellingWord(word: string, list: WordList): Promise<void> {
  const { projectPath } = spellingWordsStore.get();
  if (!projectPath) throw new Error('Open a project to add words to a dictionary.');
  const reply = await api.post<WordsReply>(
    '/api/spelling/words',
    { project_path: projectPath, word, dictionary: list },
    { fallback: 'Failed to add the word.', unreachable: 'Could not add the word.' },
  );
  take(projectPath, reply);
}

/** Accepts a word until the app closes, in every project. */
export function ignoreSpellingWord(word: string): void {
  const now = spellingWordsStore.get();
  if (now.ignored.includes(word)) return;
  const next = { ...now, ignored: [...now.ignored, word] };
  spellingWordsStore.set(next);
  void setHostSpelling(next.language, acceptedWords(next));
}

export function useSpellingWords(): SpellingWords {
  return useStore(spellingWordsStore);
}
