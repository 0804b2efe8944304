/**
 * Spelling answers for the word popup. The dictionary is parsed off the main thread in a worker,
 * started by the first question; where a worker cannot start, the checker is built on the page
 * instead. Answers are kept per word, so each word is checked once.
 */
import type { SpellCheck, SpellingAnswer } from './dictionary';
import { WORD_PATTERN } from './wordChoice';

type Ask = (word: string) => Promise<SpellingAnswer>;

let ask: Ask | null = null;
const answers = new Map<string, Promise<SpellingAnswer>>();

function onPage(): Ask {
  let check: Promise<SpellCheck> | null = null;
  return async (word) => {
    check ??= import('./dictionary').then((module) => module.buildSpellCheck());
    return (await check)(word);
  };
}

function inWorker(): Ask {
  const worker = new Worker(new URL('./spellWorker.ts', import.meta.url), { type: 'module' });
  const waiting = new Map<number, { word: string; resolve(answer: SpellingAnswer): void }>();
  let nextId = 0;
  let fallback: Ask | null = null;
  worker.onmessage = (event: MessageEvent<SpellingAnswer & { id: number }>) => {
    const { id, ...answer } = event.data;
    waiting.get(id)?.resolve(answer);
    waiting.delete(id);
  };
  worker.onerror = () => {
    // The worker could not load: answer from the page, the questions still waiting too.
    const page = onPage();
    fallback = page;
    worker.terminate();
    for (const { word, resolve } of waiting.values()) void page(word).then(resolve);
    waiting.clear();
  };
  return (word) =>
    fallback
      ? fallback(word)
      : new Promise((resolve) => {
          const id = nextId++;
          waiting.set(id, { word, resolve });
          worker.postMessage({ id, word });
        });
}

function asker(): Ask {
  if (ask) return ask;
  try {
    ask = typeof Worker === 'undefined' ? onPage() : inWorker();
  } catch {
    ask = onPage();
  }
  return ask;
}

/** Whether `word` is misspelt, with the dictionary's suggestions (best first, at most 6). */
export function checkSpelling(word: string): Promise<SpellingAnswer> {
  if (!WORD_PATTERN.test(word)) return Promise.resolve({ misspelled: false, suggestions: [] });
  let answer = answers.get(word);
  if (!answer) {
    answer = asker()(word);
    answers.set(word, answer);
  }
  return answer;
}
