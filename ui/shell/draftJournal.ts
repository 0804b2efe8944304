/**
 * The journal of unsaved text: shortly after every keystroke, the unsaved text of every open
 * document goes to the project's `.tessaly/drafts/` (never into the document itself), so a crash,
 * a killed window or a power cut loses at most the last moment of typing. A document whose edits
 * are saved or dropped has its entry cleared.
 */
import type { UnsavedText } from '../kit/unsavedWork';
import { discardDraft, keepDraft } from './draftsApi';

/** How long the journal lets keystrokes gather before it writes (well inside a second). */
export const journalDelayMs = 300;

export interface JournalPorts {
  keep(root: string, relpath: string, text: string): Promise<unknown>;
  discard(root: string, relpath: string): Promise<unknown>;
}

const defaultPorts: JournalPorts = { keep: keepDraft, discard: discardDraft };

const keyOf = (root: string, relpath: string) => `${root}\u0000${relpath}`;

export function createDraftJournal(read: () => UnsavedText[], ports: JournalPorts = defaultPorts, delayMs = journalDelayMs) {
  /** What the journal holds now, by project and document. */
  const written = new Map<string, UnsavedText>();
  /** Documents whose write is under way. */
  const writing = new Set<string>();
  let timer: ReturnType<typeof setTimeout> | null = null;
  let running: Promise<void> = Promise.resolve();

  async function sync() {
    const now = read();
    const current = new Set(now.map((item) => keyOf(item.root, item.relpath)));
    for (const [key, item] of [...written]) {
      if (current.has(key)) continue;
      written.delete(key);
      await ports.discard(item.root, item.relpath).catch(() => undefined);
    }
    for (const item of now) {
      const key = keyOf(item.root, item.relpath);
      if (item.text === null || written.get(key)?.text === item.text) continue;
      writing.add(key);
      try {
        await ports.keep(item.root, item.relpath, item.text);
        written.set(key, item);
      } catch {
        // The next keystroke tries again; the editor still holds the text.
      } finally {
        writing.delete(key);
      }
    }
  }

  /** Writes what changed now, after any write under way; resolves when it is on disk. */
  function flush(): Promise<void> {
    if (timer) clearTimeout(timer);
    timer = null;
    running = running.then(sync);
    return running;
  }

  return {
    /**
     * Something may have changed (`now`: the unsaved texts, when the caller has them): write it
     * within `delayMs`. A document saved or dropped leaves the journal at once, so a reload or a
     * crash right after a save never finds it there.
     */
    changed(now: UnsavedText[] = read()) {
      const open = new Set(now.map((item) => keyOf(item.root, item.relpath)));
      if ([...written.keys(), ...writing].some((key) => !open.has(key))) return void flush();
      timer ??= setTimeout(() => void flush(), delayMs);
    },
    flush,
    /** Clears the entries of these documents (after "Don't Save"). */
    async forget(items: UnsavedText[]) {
      await running;
      for (const item of items) {
        written.delete(keyOf(item.root, item.relpath));
        await ports.discard(item.root, item.relpath).catch(() => undefined);
      }
    },
    stop() {
      if (timer) clearTimeout(timer);
      timer = null;
    },
  };
}

export type DraftJournal = ReturnType<typeof createDraftJournal>;
