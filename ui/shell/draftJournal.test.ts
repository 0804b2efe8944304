import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UnsavedText } from '../kit/unsavedWork';
import { createDraftJournal } from './draftJournal';

const chapter = (text: string, root = '/books/a'): UnsavedText => ({ root, relpath: 'manuscript/01-one.md', title: 'One', text });

describe('the journal of unsaved text', () => {
  let unsaved: UnsavedText[];
  let calls: string[];
  let failKeep: boolean;
  const ports = {
    keep: vi.fn(async (root: string, relpath: string, text: string) => {
      if (failKeep) throw new Error('down');
      calls.push(`keep ${root} ${relpath} ${text}`);
    }),
    discard: vi.fn(async (root: string, relpath: string) => void calls.push(`discard ${root} ${relpath}`)),
  };

  beforeEach(() => {
    vi.useFakeTimers();
    unsaved = [];
    calls = [];
    failKeep = false;
  });
  afterEach(() => vi.useRealTimers());

  it('writes a burst of keystrokes once, within its delay, and only what changed', async () => {
    const journal = createDraftJournal(() => unsaved, ports, 300);
    for (const text of ['a', 'ab', 'abc']) {
      unsaved = [chapter(text)];
      journal.changed();
      await vi.advanceTimersByTimeAsync(100);
    }
    await vi.advanceTimersByTimeAsync(200);
    expect(calls).toEqual(['keep /books/a manuscript/01-one.md abc']);
    journal.changed();
    await vi.advanceTimersByTimeAsync(300);
    expect(calls).toHaveLength(1);
  });

  it('clears the entry of a document that was saved or dropped, and of a project left', async () => {
    const journal = createDraftJournal(() => unsaved, ports, 300);
    unsaved = [chapter('typed'), { root: '/books/a', relpath: 'profiles/character/kael.md', title: 'Kael', text: '{}' }];
    await journal.flush();
    unsaved = [unsaved[1]];
    await journal.flush();
    unsaved = [];
    await journal.flush();
    expect(calls.slice(2)).toEqual(['discard /books/a manuscript/01-one.md', 'discard /books/a profiles/character/kael.md']);
  });

  it('clears a saved document at once, after the write under way, without waiting for its delay', async () => {
    let finishKeep = () => {};
    const slowPorts = {
      keep: vi.fn(async (root: string, relpath: string, text: string) => {
        await new Promise<void>((done) => (finishKeep = done));
        calls.push(`keep ${root} ${relpath} ${text}`);
      }),
      discard: ports.discard,
    };
    const journal = createDraftJournal(() => unsaved, slowPorts, 300);
    unsaved = [chapter('typed')];
    void journal.flush();
    await vi.advanceTimersByTimeAsync(0);
    unsaved = [];  // saved while its text was being written
    journal.changed();
    finishKeep();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(['keep /books/a manuscript/01-one.md typed', 'discard /books/a manuscript/01-one.md']);
  });

  it('tries again after a failed write, and forgets on request', async () => {
    const journal = createDraftJournal(() => unsaved, ports, 300);
    unsaved = [chapter('typed')];
    failKeep = true;
    await journal.flush();
    failKeep = false;
    await journal.flush();
    expect(calls).toEqual(['keep /books/a manuscript/01-one.md typed']);
    await journal.forget(unsaved);
    unsaved = [];
    await journal.flush();
    expect(calls).toEqual(['keep /books/a manuscript/01-one.md typed', 'discard /books/a manuscript/01-one.md']);
  });

  it('waits for a text still being worked out, and keeps what it wrote before meanwhile', async () => {
    const journal = createDraftJournal(() => unsaved, ports, 300);
    unsaved = [{ ...chapter(''), relpath: 'notes/outline.md', text: null }];
    await journal.flush();
    expect(calls).toEqual([]);
    unsaved = [{ ...unsaved[0], text: '## Plan' }];
    await journal.flush();
    unsaved = [{ ...unsaved[0], text: null }];
    await journal.flush();
    expect(calls).toEqual(['keep /books/a notes/outline.md ## Plan']);
  });
});
