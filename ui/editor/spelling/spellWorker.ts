/// <reference lib="webworker" />
/** The spelling worker: builds the checker on its first question and answers word by word. */
import { buildSpellCheck, type SpellCheck } from './dictionary';

let check: SpellCheck | null = null;

self.onmessage = (event: MessageEvent<{ id: number; word: string }>) => {
  check ??= buildSpellCheck();
  const { id, word } = event.data;
  self.postMessage({ id, ...check(word) });
};
