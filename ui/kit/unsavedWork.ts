/**
 * Everything the author has typed and not saved, across the screens that edit files (the
 * workspace's chapters and notes, the profile editor, the planning form). The close question and the journal of
 * unsaved text read it here; each editing screen registers one source while it lives.
 */
import { createStore } from '../api/store';

/** One document's unsaved text. */
export interface UnsavedText {
  /** The project folder the document belongs to. */
  root: string;
  /** The document inside the project: "manuscript/…", "notes/…", "profiles/<type>/….md". */
  relpath: string;
  title: string;
  /** The text its save would write; null while that is still being worked out (the journal waits). */
  text: string | null;
}

export interface UnsavedSource {
  /** The documents with unsaved edits now. */
  texts(): UnsavedText[];
  /** Saves them; true when everything was written. */
  save(): Promise<boolean>;
  /** Drops the edits without saving. */
  discard(): void;
}

const sources = new Set<UnsavedSource>();
/** Rises whenever unsaved text may have changed (a keystroke, a save, a source coming or going). */
export const unsavedChanges = createStore(0);

/** Registers a source; returns the call that removes it. */
export function addUnsavedSource(source: UnsavedSource): () => void {
  sources.add(source);
  noteUnsavedChange();
  return () => {
    sources.delete(source);
    noteUnsavedChange();
  };
}

/**
 * The journal's text of a document edited as a record (a profile): its JSON with members in name
 * order, one a line, so the same record always reads the same and two of them compare line by line.
 */
export function recordDraftText(record: unknown): string {
  const sorted = (value: unknown): unknown =>
    Array.isArray(value)
      ? value.map(sorted)
      : value !== null && typeof value === 'object'
        ? Object.fromEntries(Object.keys(value).sort().map((key) => [key, sorted((value as Record<string, unknown>)[key])]))
        : value;
  return `${JSON.stringify(sorted(record), null, 2)}\n`;
}

/** Called by an editing screen on every edit and every save. */
export function noteUnsavedChange() {
  unsavedChanges.set(unsavedChanges.get() + 1);
}

/** Every unsaved text of every source. */
export function allUnsavedTexts(): UnsavedText[] {
  return [...sources].flatMap((source) => source.texts());
}

export function hasUnsavedWork(): boolean {
  return allUnsavedTexts().length > 0;
}

/** Saves every source with unsaved text; true when all of it was written. */
export async function saveAllUnsaved(): Promise<boolean> {
  let saved = true;
  for (const source of [...sources]) {
    if (source.texts().length > 0) saved = (await source.save()) && saved;
  }
  return saved;
}

/** Drops every unsaved edit. */
export function discardAllUnsaved() {
  for (const source of [...sources]) source.discard();
  noteUnsavedChange();
}
